#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslEllipticCurve>
#include <QSslKey>
#include <QString>
#include <QTcpServer>

class QSslSocket;

#include "support/SlowLink.h"

#include <functional>
#include <memory>
#include <optional>

// A tiny HTTP/1.1 server on 127.0.0.1 for tests. Every request is recorded;
// the handler (default: 200 with an empty body) decides the answer.
//
//   LocalHttpServer server;                       // listens at once, any free port
//   server.setHandler([](const LocalHttpServer::Request &r) {
//       return LocalHttpServer::Response{200, "LATEST"};
//   });
//   socket.get(server.url("/version/versionb.html?p=x"));
//   EVENTUALLY_EQ(server.requests().size(), 1);
//
// Given a certificate and its key it serves https: each connection's
// handshake is made with them, and the host name the client sent in it
// (SNI) is recorded.
//
// A Response with hold = true is never answered (the connection stays open),
// for tests that abandon or time out a request. rawReply, when set, is sent
// as is instead of a built answer (to send broken or oversized replies);
// with endless also set, endless follows it again and again for as long as
// the client reads. slowLink sends the built answer as a slow link would.
class LocalHttpServer : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QByteArray target; // path and query, as sent
        QList<QByteArray> headerLines;
    };
    struct Response
    {
        int status = 200;
        QByteArray body;
        bool hold = false;
        QByteArray rawReply;
        QByteArray endless;
        // Head and half the body at once, then a stall (see SlowLink).
        std::optional<SlowLink> slowLink;
        // Once rawReply has gone out, the TCP connection is closed under
        // the TLS one, without its close_notify: as an attacker or a broken
        // middlebox cuts a reply. Otherwise an https reply ends with it.
        bool closeUnderTls = false;
    };
    using Handler = std::function<Response(const Request &)>;
    struct TlsIdentity
    {
        QSslCertificate certificate;
        QSslKey key;
    };

    explicit LocalHttpServer(QObject *parent = nullptr);
    explicit LocalHttpServer(const TlsIdentity &identity, QObject *parent = nullptr);
    ~LocalHttpServer() override;

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // The only key exchange groups the https handshake accepts (empty: the
    // library's own choice); a finite-field group such as ffdhe8192 makes
    // each handshake cost both sides what a huge Diffie-Hellman modulus does.
    void setKeyExchangeGroups(const QList<QSslEllipticCurve> &groups) { m_groups = groups; }
    quint16 port() const;
    // "127.0.0.1:port" + path, with no scheme: how the program names receivers.
    QString address(const QString &path = {}) const;
    // The scheme the server speaks and address(path).
    QString url(const QString &path = {}) const;
    // The scheme, host, the server's port and path: for a name the test's
    // name lookups answer with 127.0.0.1.
    QString urlFor(const QString &host, const QString &path = {}) const;
    const QList<Request> &requests() const { return m_requests; }
    // Connections accepted, and those closed since.
    int connections() const { return m_connections; }
    int connectionsEnded() const { return m_connectionsEnded; }
    // The host name of each https connection's handshake, empty when none was sent.
    const QList<QByteArray> &serverNames() const { return m_serverNames; }

private:
    class Listener;

    void accepted(qintptr descriptor);
    void readServerName(qintptr descriptor);
    void adopt(qintptr descriptor);
    void serve(QTcpSocket *connection);
    static void sendEndlessly(QTcpSocket *connection, const QByteArray &endless);
    static void closeUnderTls(QSslSocket *connection);

    std::unique_ptr<Listener> m_server;
    std::optional<TlsIdentity> m_identity;
    QList<QSslEllipticCurve> m_groups;
    Handler m_handler;
    QList<Request> m_requests;
    QList<QByteArray> m_serverNames;
    int m_connections = 0;
    int m_connectionsEnded = 0;
};
