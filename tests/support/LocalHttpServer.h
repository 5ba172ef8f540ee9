#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include "support/SlowLink.h"

#include <functional>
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
// A Response with hold = true is never answered (the connection stays open),
// for tests that abandon or time out a request. rawReply, when set, is sent
// as is instead of a built answer (to send broken or oversized replies).
// slowLink sends the built answer as a slow link would.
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
        // Head and half the body at once, then a stall (see SlowLink).
        std::optional<SlowLink> slowLink;
    };
    using Handler = std::function<Response(const Request &)>;

    explicit LocalHttpServer(QObject *parent = nullptr);

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    quint16 port() const { return m_server.serverPort(); }
    // "127.0.0.1:port" + path, with no scheme: how the program names receivers.
    QString address(const QString &path = {}) const;
    QString url(const QString &path = {}) const { return QStringLiteral("http://") + address(path); }
    const QList<Request> &requests() const { return m_requests; }

private:
    void serve(QTcpSocket *connection);

    QTcpServer m_server;
    Handler m_handler;
    QList<Request> m_requests;
};
