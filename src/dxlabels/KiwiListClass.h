#pragma once

#include "dxlabels/DirectoryPageParser.h"
#include "platform/HttpSocket.h"

#include <QList>
#include <QString>

// Downloads the public receiver directory once and keeps its receivers as
// three parallel lists. One object serves one download; the latest one is
// held by the application object.
class KiwiListClass : public HttpSocket
{
    Q_OBJECT

public:
    explicit KiwiListClass(QObject *parent = nullptr);

    // Entry i is (names[i], urls[i], ports[i]); the lists always have one length.
    QList<QString> names;
    QList<QString> urls;
    QList<qint64> ports;

    // Starts the download of the directory page.
    void Init();
    // Hands one line of the page to the parser; appends at most one entry.
    void ProcessLine(QByteArrayView line);
    // Puts the given receivers in front of the listed ones, in their order.
    void putInFront(const QList<DirectoryEntry> &entries);

    qsizetype count() const { return names.size(); }

    // Where the directory is fetched from: the build's setting unless a
    // test has pointed it at a server of its own.
    static QString directoryUrl();
    static void setDirectoryUrlForTesting(const QString &url);

    static QString errorMessage(int code);
    // The Debug line for a page whose entries named hosts too long to be one.
    static QString refusedLine(qsizetype entries);

signals:
    // The page has arrived and been parsed.
    void listReceived();

protected:
    void Event_Error(int code) override;
    void Event_PageReceived(const QString &url, int statusCode, const Headers &headers,
                            const QByteArray &body) override;

private:
    DirectoryPageParser m_parser;
};
