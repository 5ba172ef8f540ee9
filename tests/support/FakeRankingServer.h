#pragma once

#include "support/LocalHttpServer.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

// The public ranking list for tests: serves one receiver list on
// 127.0.0.1, written the way the public list writes it (one quoted
// "key":"value" pair per line), or any body a test gives; over https when
// given a certificate.
class FakeRankingServer : public QObject
{
    Q_OBJECT

public:
    struct Entry
    {
        QString id;
        QString name;
        QString url;
        QString snr; // empty: the entry has no snr line
    };

    explicit FakeRankingServer(QObject *parent = nullptr);
    explicit FakeRankingServer(const LocalHttpServer::TlsIdentity &identity, QObject *parent = nullptr);

    static QByteArray listBody(const QList<Entry> &entries);

    void setEntries(const QList<Entry> &entries) { m_body = listBody(entries); }
    void setBody(const QByteArray &body) { m_body = body; }
    // Held requests are never answered, as a list service that hangs.
    void setHold(bool hold) { m_hold = hold; }
    // Sends raw as the whole answer instead (a reply cut short, say); over
    // https with closeUnderTls the TCP connection then ends without TLS's
    // close_notify (see LocalHttpServer::Response).
    void setRawReply(const QByteArray &raw, bool closeUnderTls)
    {
        m_rawReply = raw;
        m_closeUnderTls = closeUnderTls;
    }

    QString url() const { return m_server.url(path()); }
    // The list's address under a name the test's name lookups answer.
    QString urlFor(const QString &host) const { return m_server.urlFor(host, path()); }
    qsizetype requestCount() const { return m_server.requests().size(); }

private:
    static QString path() { return QStringLiteral("/kiwisdr_snr.json"); }
    void serve();

    LocalHttpServer m_server;
    QByteArray m_body;
    bool m_hold = false;
    QByteArray m_rawReply;
    bool m_closeUnderTls = false;
};
