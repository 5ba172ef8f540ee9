#include "platform/HttpExchange.h"

#include "platform/CertificateNames.h"
#include "platform/ConnectionRace.h"
#include "platform/HttpSocket.h"

#include <QCoreApplication>
#include <QMutex>
#include <QNetworkReply>
#include <QSslSocket>
#include <QThread>

#include <utility>

#include <unistd.h>

namespace {

bool isTlsError(QAbstractSocket::SocketError error)
{
    return error == QAbstractSocket::SslHandshakeFailedError || error == QAbstractSocket::SslInternalError
        || error == QAbstractSocket::SslInvalidUserDataError;
}

QByteArray requestHead(const QUrl &url)
{
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() >= 0 && url.port() != HttpExchange::defaultPort(url))
        host += ':' + QByteArray::number(url.port());
    return "GET " + target + " HTTP/1.1\r\nHost: " + host
        + "\r\nConnection: close\r\nAccept: */*\r\nUser-Agent: Mozilla/5.0\r\n\r\n";
}

// Qt reports a received close_notify and a bare TCP close alike, as
// RemoteHostClosedError; only the text tells them apart. The TLS backend
// sets it with QSslSocket::tr, so the same call gives the same text in
// whatever language the program runs, and a bare close carries the plain
// socket's own text. Asking OpenSSL itself (SSL_get_shutdown) would mean
// linking the TLS library into the program at start-up.
bool isCloseNotify(const QSslSocket &tls)
{
    return tls.errorString() == QCoreApplication::translate("QSslSocket", "The TLS/SSL connection has been closed");
}

struct HandshakeHook
{
    QMutex mutex;
    std::function<void()> hook;
};

HandshakeHook &handshakeHook()
{
    static HandshakeHook hook;
    return hook;
}

} // namespace

int HttpExchange::networkErrorFor(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError:
        return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    case QAbstractSocket::NetworkError:
        return QNetworkReply::TemporaryNetworkFailureError;
    // No TLS library to be had is a handshake that could not be made.
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return QNetworkReply::SslHandshakeFailedError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

bool HttpExchange::isSecure(const QUrl &url)
{
    return url.scheme() == QLatin1String("https");
}

int HttpExchange::defaultPort(const QUrl &url)
{
    return isSecure(url) ? 443 : 80;
}

HttpExchange::HttpExchange(const QUrl &url, qint64 maxBodySize, int descriptor)
    : m_url(url)
    , m_descriptor(descriptor)
    , m_reader(maxBodySize)
{
}

HttpExchange::~HttpExchange()
{
    closeConnection();
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

void HttpExchange::setHandshakeHookForTesting(std::function<void()> hook)
{
    HandshakeHook &shared = handshakeHook();
    const QMutexLocker lock(&shared.mutex);
    shared.hook = std::move(hook);
}

void HttpExchange::abandon()
{
    if (thread() == QThread::currentThread())
        closeConnection();
    deleteLater();
}

void HttpExchange::start()
{
    makeSocket();
    const bool adopted = ConnectionRace::adopt(*m_socket, std::exchange(m_descriptor, -1));
    if (!adopted) {
        fail(networkErrorFor(m_socket->error()));
        return;
    }
    // An adopted connection raises no connected signal of its own.
    if (m_tls)
        startHandshake();
    else
        sendRequest();
}

void HttpExchange::makeSocket()
{
    if (isSecure(m_url)) {
        auto tls = std::make_unique<QSslSocket>();
        // The name the certificate must carry and the handshake sends: the
        // URL's, never the address connected to.
        tls->setPeerVerifyName(m_url.host());
        tls->setPeerVerifyMode(QSslSocket::VerifyPeer);
        tls->setPeerVerifyDepth(maxIntermediates);
        connect(tls.get(), &QSslSocket::encrypted, this, &HttpExchange::sendRequest);
        connect(tls.get(), &QSslSocket::sslErrors, this, &HttpExchange::noteTlsErrors);
        m_tls = tls.get();
        m_socket = std::move(tls);
    } else {
        m_socket = std::make_unique<QTcpSocket>();
    }
    m_socket->setReadBufferSize(readBufferBytes);
    connect(m_socket.get(), &QTcpSocket::readyRead, this, &HttpExchange::readAvailable);
    connect(m_socket.get(), &QTcpSocket::disconnected, this, &HttpExchange::peerClosed);
    connect(m_socket.get(), &QTcpSocket::errorOccurred, this, &HttpExchange::socketFailed);
}

void HttpExchange::startHandshake()
{
    std::function<void()> hook;
    {
        HandshakeHook &shared = handshakeHook();
        const QMutexLocker lock(&shared.mutex);
        hook = shared.hook;
    }
    if (hook)
        hook();
    if (!m_delivered)
        m_tls->startClientEncryption();
}

void HttpExchange::sendRequest()
{
    // Qt's check let a common name stand where the alternative names say
    // otherwise; the certificate is held to them as browsers hold it.
    const QString refusal = m_tls ? CertificateNames(m_tls->peerCertificate()).refusalFor(m_url.host()) : QString();
    if (!refusal.isEmpty()) {
        fail(QNetworkReply::SslHandshakeFailedError, refusal);
        return;
    }
    m_socket->write(requestHead(m_url));
}

void HttpExchange::readAvailable()
{
    // While a slice is queued, the queued call reads what has come.
    if (m_delivered || m_continueQueued)
        return;
    m_reader.feed(m_socket->readAll());
    afterWork();
}

void HttpExchange::continueReading()
{
    m_continueQueued = false;
    if (m_delivered)
        return;
    if (m_reader.hasMoreWork())
        m_reader.resume();
    else
        m_reader.feed(m_socket->readAll());
    afterWork();
}

void HttpExchange::peerClosed()
{
    if (m_delivered)
        return;
    // At most the read buffer's worth: the reader parses it in slices and
    // takes the close once it is through.
    m_reader.feed(m_socket->readAll());
    const bool announced = !m_tls || m_closeAnnounced;
    m_reader.finishInput(announced ? HttpResponseReader::InputEnd::Clean
                                   : HttpResponseReader::InputEnd::Unannounced);
    afterWork();
}

void HttpExchange::afterWork()
{
    deliverIfDone();
    if (m_delivered || m_continueQueued)
        return;
    if (m_reader.hasMoreWork() || m_socket->bytesAvailable() > 0) {
        m_continueQueued = true;
        QMetaObject::invokeMethod(this, &HttpExchange::continueReading, Qt::QueuedConnection);
    }
}

void HttpExchange::noteTlsErrors(const QList<QSslError> &errors)
{
    // Not ignored: the socket ends the handshake once this returns. Each
    // reason once, however long the certificate chain.
    for (const QSslError &error : errors) {
        const QString reason = error.errorString();
        if (!m_tlsErrors.contains(reason))
            m_tlsErrors.append(reason);
    }
}

void HttpExchange::socketFailed(QAbstractSocket::SocketError error)
{
    // A close is the end of a body that has no length; disconnected follows.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        if (m_tls && isCloseNotify(*m_tls))
            m_closeAnnounced = true;
        return;
    }
    if (m_delivered)
        return;
    QString detail;
    if (isTlsError(error))
        detail = m_tlsErrors.isEmpty() ? m_socket->errorString() : m_tlsErrors.join(QLatin1String("; "));
    fail(networkErrorFor(error), detail);
}

void HttpExchange::deliverIfDone()
{
    if (!m_reader.isFinished())
        return;
    if (m_reader.state() == HttpResponseReader::State::Failed) {
        fail(m_reader.errorCode());
        return;
    }
    closeConnection();
    emit finished(m_reader.statusCode(), m_reader.headers(), m_reader.takeBody());
}

void HttpExchange::fail(int code, const QString &detail)
{
    closeConnection();
    emit failed(code, detail);
}

void HttpExchange::closeConnection()
{
    // Detached first: a closing socket reports "disconnected".
    m_delivered = true;
    if (!m_socket)
        return;
    m_socket->disconnect(this);
    m_socket->abort();
}
