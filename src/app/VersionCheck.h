#pragma once

#include "platform/HttpSocket.h"

#include <QString>

// The start-up question to the maker's version server: is there a newer
// version? One object per check; it deletes itself once the reply has been
// handled (dialog closed included) or the request has failed.
class VersionCheck : public HttpSocket
{
    Q_OBJECT

public:
    // "2.10.3" is six; a word longer than this is no version number, and a
    // dialog would spend its time laying it out.
    static constexpr qsizetype maxWordLength = 32;

    explicit VersionCheck(QObject *parent = nullptr);

    QString OS;
    QString version;
    QString osVersion;
    QString rNum;
    QString programNumber;
    QString downloadUrl;

    // Fills the fields, builds the query and starts the request.
    void CheckForLatestVersion(qint64 productNumber, const QString &downloadUrlText);

    // The 17-character query value from the fields (cut to their widths).
    QString queryValue() const;
    // The reply's first word: the text before its first space.
    static QString firstWord(const QByteArray &body);
    // The Debug line for a first word too long to be a version.
    static QString tooLongText(qsizetype length);
    // The first word without its dots: the version's digits.
    static QString versionDigits(const QString &word);
    static QString newVersionMessage(const QString &word);

protected:
    void Event_PageReceived(const QString &url, int statusCode, const Headers &headers,
                            const QByteArray &body) override;
    void Event_Error(int code) override;
};
