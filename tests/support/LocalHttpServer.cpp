#include "support/LocalHttpServer.h"

#include <QSocketNotifier>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

// Hands each accepted descriptor to the server before Qt wraps it, so that
// the first bytes of an https connection can be looked at where they lie.
class LocalHttpServer::Listener : public QTcpServer
{
public:
    std::function<void(qintptr)> incoming;

protected:
    void incomingConnection(qintptr descriptor) override { incoming(descriptor); }
};

namespace {

// The host name in a TLS ClientHello record (the server_name extension),
// empty when it names none or is no ClientHello; nothing while the record
// is not whole yet.
std::optional<QByteArray> serverNameIn(QByteArrayView hello)
{
    const auto byte = [&](qsizetype at) { return at < hello.size() ? quint8(hello[at]) : 0; };
    const auto pair = [&](qsizetype at) { return (byte(at) << 8) | byte(at + 1); };
    if (hello.isEmpty())
        return std::nullopt;
    if (byte(0) != 0x16)
        return QByteArray();
    if (hello.size() < 5 || hello.size() < 5 + pair(3))
        return std::nullopt;
    qsizetype at = 5 + 4 + 2 + 32; // record head, handshake head, version, random
    at += 1 + byte(at); // session id
    at += 2 + pair(at); // cipher suites
    at += 1 + byte(at); // compression methods
    const qsizetype end = at + 2 + pair(at);
    for (at += 2; at + 4 <= end && at + 4 <= hello.size(); at += 4 + pair(at + 2)) {
        if (pair(at) != 0)
            continue;
        const qsizetype name = at + 4 + 2; // after the list's length: type, length, name
        if (byte(name) != 0 || name + 3 + pair(name + 1) > hello.size())
            return QByteArray();
        return hello.sliced(name + 3, pair(name + 1)).toByteArray();
    }
    return QByteArray();
}

} // namespace

LocalHttpServer::LocalHttpServer(QObject *parent)
    : QObject(parent)
    , m_server(std::make_unique<Listener>())
{
    m_server->incoming = [this](qintptr descriptor) { accepted(descriptor); };
    m_server->listen(QHostAddress::LocalHost, 0);
}

LocalHttpServer::LocalHttpServer(const TlsIdentity &identity, QObject *parent)
    : LocalHttpServer(parent)
{
    m_identity = identity;
}

LocalHttpServer::~LocalHttpServer() = default;

quint16 LocalHttpServer::port() const
{
    return m_server->serverPort();
}

QString LocalHttpServer::address(const QString &path) const
{
    return QStringLiteral("127.0.0.1:%1%2").arg(port()).arg(path);
}

QString LocalHttpServer::url(const QString &path) const
{
    return urlFor(QStringLiteral("127.0.0.1"), path);
}

QString LocalHttpServer::urlFor(const QString &host, const QString &path) const
{
    return QStringLiteral("%1://%2:%3%4").arg(m_identity ? "https" : "http", host).arg(port()).arg(path);
}

void LocalHttpServer::accepted(qintptr descriptor)
{
    ++m_connections;
    if (m_identity)
        readServerName(descriptor);
    else
        adopt(descriptor);
}

void LocalHttpServer::readServerName(qintptr descriptor)
{
    auto *notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, notifier, descriptor] {
        char hello[16 * 1024];
        const ssize_t got = ::recv(int(descriptor), hello, sizeof hello, MSG_PEEK | MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        const std::optional<QByteArray> name
            = got > 0 ? serverNameIn(QByteArrayView(hello, got)) : std::optional<QByteArray>(QByteArray());
        if (!name && got < qsizetype(sizeof hello))
            return; // the rest of the hello is on its way
        // The socket that takes the descriptor over watches it from now on.
        notifier->setEnabled(false);
        notifier->deleteLater();
        m_serverNames.append(name.value_or(QByteArray()));
        adopt(descriptor);
    });
}

void LocalHttpServer::adopt(qintptr descriptor)
{
    QTcpSocket *connection = m_identity ? new QSslSocket(this) : new QTcpSocket(this);
    connect(connection, &QTcpSocket::readyRead, this, [this, connection] { serve(connection); });
    connect(connection, &QTcpSocket::disconnected, this, [this, connection] {
        ++m_connectionsEnded;
        connection->deleteLater();
    });
    if (!connection->setSocketDescriptor(descriptor)) {
        ::close(int(descriptor));
        ++m_connectionsEnded;
        connection->deleteLater();
        return;
    }
    if (auto *tls = qobject_cast<QSslSocket *>(connection)) {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(m_identity->certificate);
        configuration.setPrivateKey(m_identity->key);
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        if (!m_groups.isEmpty())
            configuration.setEllipticCurves(m_groups);
        tls->setSslConfiguration(configuration);
        tls->startServerEncryption();
    }
}

void LocalHttpServer::serve(QTcpSocket *connection)
{
    // Wait for the whole head; GET requests carry no body.
    QByteArray buffer = connection->property("buffer").toByteArray() + connection->readAll();
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        connection->setProperty("buffer", buffer);
        return;
    }
    connection->setProperty("buffer", buffer.mid(headEnd + 4));

    QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    for (QByteArray &line : lines)
        line = line.trimmed();
    Request request;
    const QList<QByteArray> requestLine = lines.value(0).split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    request.headerLines = lines.mid(1);
    m_requests.append(request);

    const Response response = m_handler ? m_handler(request) : Response{};
    if (response.hold)
        return;
    if (!response.rawReply.isEmpty()) {
        connection->write(response.rawReply);
        auto *tls = qobject_cast<QSslSocket *>(connection);
        if (!response.endless.isEmpty())
            sendEndlessly(connection, response.endless);
        else if (response.closeUnderTls && tls)
            closeUnderTls(tls);
        else
            connection->disconnectFromHost();
        return;
    }
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
    reply += "Content-Type: text/plain\r\n";
    reply += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    reply += "Connection: close\r\n\r\n";
    if (response.slowLink) {
        response.slowLink->send(connection, reply + response.body, reply.size(), this);
        return;
    }
    reply += response.body;
    connection->write(reply);
    connection->disconnectFromHost();
}

void LocalHttpServer::sendEndlessly(QTcpSocket *connection, const QByteArray &endless)
{
    // Topped up as the client takes it, until it closes the connection: only
    // once what was written has gone to the system, as the client runs on
    // the same event loop and must get its turn. Over TLS that is once the
    // encrypted bytes have gone.
    auto *tls = qobject_cast<QSslSocket *>(connection);
    const auto topUp = [connection, tls, endless] {
        const qint64 waiting = connection->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
        if (connection->state() == QAbstractSocket::ConnectedState && waiting == 0)
            connection->write(endless);
    };
    if (tls)
        connect(tls, &QSslSocket::encryptedBytesWritten, connection, topUp);
    else
        connect(connection, &QTcpSocket::bytesWritten, connection, topUp);
    topUp();
}

void LocalHttpServer::closeUnderTls(QSslSocket *connection)
{
    // Only once every encrypted byte has gone to the system, so that the
    // client gets the whole of what was written and then the bare close.
    const auto closeWhenSent = [connection] {
        if (connection->bytesToWrite() + connection->encryptedBytesToWrite() > 0)
            return;
        QObject::disconnect(connection, &QSslSocket::encryptedBytesWritten, connection, nullptr);
        ::shutdown(int(connection->socketDescriptor()), SHUT_WR);
    };
    connect(connection, &QSslSocket::encryptedBytesWritten, connection, closeWhenSent);
    closeWhenSent();
}
