#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include "support/SlowLink.h"

#include <functional>
#include <map>
#include <optional>

class QTcpServer;
class QTcpSocket;

// A KiwiSDR receiver for tests and for watching Tarnwick without real
// hardware: an HTTP server on 127.0.0.1 (any free port) that answers
// "/users" and "/status" in the receivers' own formats from a scriptable
// model of channels and users.
//
// Extending it (the SNR history, the websocket protocol):
//  - setHandler("/snr", handler) adds or replaces the answer for one path;
//    the handler gets the parsed Request and returns a Response. "/users"
//    and "/status" are registered the same way by the constructor.
//  - setUpgradeHandler("/kiwi/", handler) takes over every request whose
//    path starts with the prefix and that carries an "Upgrade" header: the
//    handler gets the open socket (already read up to the end of the request
//    head) and speaks whatever protocol it likes on it; the server no longer
//    touches that socket. Bytes the client sent after the head are left in
//    Request::body.
//  - setOverride(path, response) replaces the answers of a path with a fixed
//    one (HTTP errors, garbage, slow or missing answers) until cleared.
//  - Response::slowLink sends the head and half the body, then stalls (the
//    rest or a close may follow later); setSlowAnswers does that to every
//    nth answer.
class FakeReceiver : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QByteArray path;  // without the query
        QByteArray query; // after "?", without it
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        QByteArray header(const QByteArray &name) const;
    };

    struct Response
    {
        int status = 200;
        QByteArray contentType = "text/plain";
        QByteArray body;
        // Sent after the usual ones (a redirect's Location, say).
        QList<QPair<QByteArray, QByteArray>> headers;
        bool noAnswer = false;  // keep the connection open, never answer
        bool dropConnection = false; // close at once without an answer
        bool cutShort = false;  // announce the whole body, send half of it, close
        // Head and half the body at once, then a stall (see SlowLink).
        std::optional<SlowLink> slowLink;
    };

    using Handler = std::function<Response(const Request &)>;
    using UpgradeHandler = std::function<void(QTcpSocket *socket, const Request &)>;

    // One listener on a channel. Name and location are sent percent-encoded.
    struct User
    {
        QString name;
        QString location;
        QString address;
        double hz = 0.0;
        QString mode = QStringLiteral("usb");
        QString connectedTime = QStringLiteral("0:00:05");
        QString extension;
    };

    explicit FakeReceiver(QObject *parent = nullptr);
    ~FakeReceiver() override;

    // Listens on 127.0.0.1; port 0 picks a free one.
    bool start(quint16 port = 0);
    void stop();
    quint16 port() const;
    QString address() const { return QStringLiteral("127.0.0.1"); }

    // The receiver model behind "/users" and "/status".
    void setChannelCount(int count);
    int channelCount() const { return m_channels.size(); }
    void connectUser(int channel, const User &user);
    void retune(int channel, double hz, const QString &mode);
    void disconnectUser(int channel);
    void setCampers(int channel, int campers);
    // Any "/status" key: name, sw_version, gps_good, snr ("23,17"), uptime, ...
    void setStatusValue(const QByteArray &key, const QByteArray &value);

    QByteArray usersBody() const;
    QByteArray statusBody() const;

    void setHandler(const QByteArray &path, Handler handler);
    void setUpgradeHandler(const QByteArray &pathPrefix, UpgradeHandler handler);
    void setOverride(const QByteArray &path, const Response &response);
    void clearOverride(const QByteArray &path);
    // Every nth HTTP answer (n > 0; 0 switches it off) goes over a slow link.
    void setSlowAnswers(int everyNth, const SlowLink &link);

    // How many requests each path has received.
    int requestCount(const QByteArray &path) const { return m_requestCounts.value(path); }

signals:
    void requestReceived(const QByteArray &path);

private:
    struct Channel
    {
        std::optional<User> user;
        int campers = 0;
    };

    void acceptConnections();
    void readRequest(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Request &request);
    void send(QTcpSocket *socket, const Response &response);
    static std::optional<Request> parseHead(const QByteArray &head);
    Channel *channel(int index);

    QTcpServer *m_server = nullptr;
    QList<Channel> m_channels;
    QList<QPair<QByteArray, QByteArray>> m_status;
    std::map<QByteArray, Handler> m_handlers;
    std::map<QByteArray, UpgradeHandler> m_upgradeHandlers;
    std::map<QByteArray, Response> m_overrides;
    QHash<QByteArray, int> m_requestCounts;
    int m_slowEvery = 0;
    int m_answered = 0;
    SlowLink m_slowLink;
};
