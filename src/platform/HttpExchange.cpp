#include "platform/HttpExchange.h"

#include "platform/CertificateNames.h"
#include "platform/ConnectionRace.h"
#include "platform/HttpSocket.h"
#include "platform/TlsOffer.h"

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
    if (url.port() >= 0 && url.port() != HttpSocket::defaultPort(url))
        host += ':' + QByteArray::number(url.port());
    return "GET " + target + " HTTP/1.1\r\nHost: " + host
        + "\r\nConnection: close\r\nAccept: */*\r\nUser-Agent: Mozilla/5.0\r\n\r\n";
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
    if (HttpSocket::isSecure(m_url)) {
        auto tls = std::make_unique<QSslSocket>();
        // First: it replaces the whole configuration, the settings below included.
        tls->setSslConfiguration(TlsOffer::restricted(tls->sslConfiguration()));
        // The name the certificate must carry and the handshake sends: the
        // URL's, never the address connected to.
        tls->setPeerVerifyName(m_url.host());
        tls->setPeerVerifyMode(QSslSocket::VerifyPeer);
        tls->setPeerVerifyDepth(maxIntermediates);
        connect(tls.get(), &QSslSocket::encrypted, this, &HttpExchange::sendRequest);
        connect(tls.get(), &QSslSocket::sslErrors, this, &HttpExchange::noteTlsErrors);
        connect(tls.get(), &QSslSocket::alertReceived, this, &HttpExchange::alertReceived);
        connect(tls.get(), &QSslSocket::alertSent, this,
                [this](QSsl::AlertLevel, QSsl::AlertType type) { alertSent(type); });
        connect(tls.get(), &QSslSocket::bytesWritten, this, &HttpExchange::requestBytesWritten);
        connect(tls.get(), &QSslSocket::encryptedBytesWritten, this, &HttpExchange::encryptedBytesWritten);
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
    const QByteArray head = requestHead(m_url);
    m_requestBytesLeft = head.size();
    m_socket->write(head);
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
    // A bare TCP close may be anyone's cut; over TLS only the server's
    // close_notify says the body is whole.
    endInput(!m_tls || m_closeAnnounced ? HttpResponseReader::InputEnd::Clean
                                        : HttpResponseReader::InputEnd::Unannounced);
}

void HttpExchange::endInput(HttpResponseReader::InputEnd end)
{
    if (m_delivered || m_inputEnded)
        return;
    m_inputEnded = true;
    // At most the read buffer's worth: the reader parses it in slices and
    // takes the end once it is through.
    m_reader.feed(m_socket->readAll());
    m_reader.finishInput(end);
    afterWork();
}

// Both alert signals come from inside the TLS library's read or write, where
// the socket must not be closed: what they start runs from the event loop.
void HttpExchange::alertReceived(QSsl::AlertLevel level, QSsl::AlertType type)
{
    if (type == QSsl::AlertType::CloseNotify) {
        // The server has sent everything: a body without a length ends
        // here, whether or not the server then waits for the client's own
        // close_notify before it closes the connection.
        m_closeAnnounced = true;
        QMetaObject::invokeMethod(
            this, [this] { endInput(HttpResponseReader::InputEnd::Clean); }, Qt::QueuedConnection);
    } else if (level == QSsl::AlertLevel::Fatal && !m_tls->isEncrypted()) {
        m_handshakeAlert = type;
    }
}

void HttpExchange::alertSent(QSsl::AlertType)
{
    m_alertSent = true;
}

// TLS 1.2 lets a server ask for a new handshake (a HelloRequest) whenever it
// likes, each as dear as the first, and the TLS library makes it unasked;
// Qt gives no way to turn that off (OpenSSL's NoRenegotiation takes a
// client's configuration command that Qt does not send). What shows it is
// the client's own traffic: once its request is out, a client that only
// reads sends nothing more over TLS 1.2 but alerts and the hello of a new
// handshake. That hello ends the exchange as the socket sends it, before the
// server's answer can come; TLS 1.3 has no renegotiation, and its key
// updates are sent the same way, so it is left alone.
void HttpExchange::requestBytesWritten(qint64 bytes)
{
    m_requestBytesLeft -= bytes;
    if (m_requestBytesLeft > 0)
        return;
    // The request's record reaches the plain socket's buffer after this
    // signal, within the same call of the TLS socket.
    QMetaObject::invokeMethod(
        this, [this] { m_sentWithRequest = m_encryptedWritten + m_tls->encryptedBytesToWrite(); },
        Qt::QueuedConnection);
}

void HttpExchange::encryptedBytesWritten(qint64 bytes)
{
    m_encryptedWritten += bytes;
    if (!m_sentWithRequest || m_encryptedWritten <= *m_sentWithRequest || m_alertSent || m_renegotiationRefused
        || m_tls->sessionProtocol() == QSsl::TlsV1_3)
        return;
    m_renegotiationRefused = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_delivered)
                fail(QNetworkReply::SslHandshakeFailedError, failureDetail());
        },
        Qt::QueuedConnection);
}

QString HttpExchange::failureDetail() const
{
    if (m_renegotiationRefused)
        return QStringLiteral("The server asked for a second handshake on the connection, which is refused");
    if (!m_tlsErrors.isEmpty())
        return m_tlsErrors.join(QLatin1String("; "));
    // What a server says that shares no key exchange or cipher with the
    // client, such as one that offers only finite-field Diffie-Hellman.
    if (m_handshakeAlert == QSsl::AlertType::HandshakeFailure
        || m_handshakeAlert == QSsl::AlertType::InsufficientSecurity)
        return QStringLiteral("The server accepts none of the key exchanges and ciphers offered "
                              "(finite-field Diffie-Hellman is not offered): ")
            + m_socket->errorString();
    return m_socket->errorString();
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
    // OpenSSL's "chain too long" has no QSslError of its own: Qt calls it
    // "Unknown error". The chain the server sent says what it was.
    const bool overlong = m_tls->peerCertificateChain().size() > maxIntermediates + 1;
    if (overlong)
        m_tlsErrors.append(QStringLiteral("The certificate chain has more than %1 intermediate certificates")
                               .arg(maxIntermediates));
    for (const QSslError &error : errors) {
        if (overlong && error.error() == QSslError::UnspecifiedError)
            continue;
        const QString reason = error.errorString();
        if (!m_tlsErrors.contains(reason))
            m_tlsErrors.append(reason);
    }
}

void HttpExchange::socketFailed(QAbstractSocket::SocketError error)
{
    // A close is the end of a body that has no length; disconnected follows.
    if (error == QAbstractSocket::RemoteHostClosedError || m_delivered)
        return;
    if (m_renegotiationRefused || isTlsError(error))
        fail(QNetworkReply::SslHandshakeFailedError, failureDetail());
    else
        fail(networkErrorFor(error));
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
