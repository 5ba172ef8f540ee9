#include "platform/HttpRequest.h"

#include "platform/CertificateNames.h"
#include "platform/ConnectionRace.h"
#include "platform/HttpSocket.h"

#include <QNetworkReply>
#include <QSslSocket>

namespace {

int networkErrorFor(QAbstractSocket::SocketError error)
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

int defaultPortOf(const QUrl &url)
{
    return url.scheme() == QLatin1String("https") ? 443 : 80;
}

bool isTlsError(QAbstractSocket::SocketError error)
{
    return error == QAbstractSocket::SslHandshakeFailedError || error == QAbstractSocket::SslInternalError
        || error == QAbstractSocket::SslInvalidUserDataError;
}

} // namespace

HttpRequest::HttpRequest(const QUrl &url, qint64 maxBodySize, const QObject *requester, QObject *parent)
    : QObject(parent)
    , m_url(url)
    , m_requester(requester)
    , m_reader(maxBodySize)
{
}

HttpRequest::~HttpRequest()
{
    cancel();
}

void HttpRequest::cancel()
{
    m_delivered = true;
    ConnectionRace::end(m_race);
    if (!m_socket)
        return;
    m_socket->disconnect(this);
    m_socket->abort();
}

bool HttpRequest::isSecure() const
{
    return m_url.scheme() == QLatin1String("https");
}

QByteArray HttpRequest::requestHead(const QUrl &url)
{
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() >= 0 && url.port() != defaultPortOf(url))
        host += ':' + QByteArray::number(url.port());
    return "GET " + target + " HTTP/1.1\r\nHost: " + host
        + "\r\nConnection: close\r\nAccept: */*\r\nUser-Agent: Mozilla/5.0\r\n\r\n";
}

void HttpRequest::start()
{
    // An address that makes no URL (a Setup row "::1" with its port) names
    // no host to look up; the user is told it is no web address rather than
    // an unknown host.
    if (!m_url.isValid() || m_url.host().isEmpty()) {
        failLater(HttpSocket::invalidUrlError);
        return;
    }
    if (m_url.scheme() != QLatin1String("http") && !isSecure()) {
        failLater(QNetworkReply::ProtocolUnknownError);
        return;
    }
    HostLookup::lookUp(m_url.host(), m_requester, this,
                       [this](const HostLookup::Addresses &addresses) { lookedUp(addresses); });
}

void HttpRequest::failLater(int code)
{
    // From the event loop, as every other outcome: the caller of get() has
    // returned before it hears of it.
    QMetaObject::invokeMethod(
        this,
        [this, code] {
            if (!m_delivered)
                fail(code);
        },
        Qt::QueuedConnection);
}

void HttpRequest::lookedUp(const HostLookup::Addresses &addresses)
{
    // Given up while the name was looked up: the answer starts nothing.
    if (m_delivered)
        return;
    if (addresses.isEmpty()) {
        fail(QNetworkReply::HostNotFoundError);
        return;
    }
    auto *race = new ConnectionRace(this);
    m_race = race;
    connect(race, &ConnectionRace::connected, this, &HttpRequest::connectionWon);
    connect(race, &ConnectionRace::failed, this,
            [this](QAbstractSocket::SocketError error) { fail(networkErrorFor(error)); });
    race->start(ConnectionRace::endpointsOf(addresses, quint16(m_url.port(defaultPortOf(m_url)))));
}

void HttpRequest::connectionWon()
{
    makeSocket();
    const bool adopted = m_race->handOverTo(*m_socket);
    ConnectionRace::end(m_race);
    if (!adopted) {
        if (!m_delivered)
            fail(networkErrorFor(m_socket->error()));
        return;
    }
    // An adopted connection raises no connected signal of its own.
    if (m_tls)
        m_tls->startClientEncryption();
    else
        sendRequest();
}

void HttpRequest::makeSocket()
{
    if (isSecure()) {
        auto tls = std::make_unique<QSslSocket>();
        // The name the certificate must carry and the handshake sends: the
        // URL's, never the address connected to.
        tls->setPeerVerifyName(m_url.host());
        tls->setPeerVerifyMode(QSslSocket::VerifyPeer);
        connect(tls.get(), &QSslSocket::encrypted, this, &HttpRequest::sendRequest);
        connect(tls.get(), &QSslSocket::sslErrors, this, &HttpRequest::noteTlsErrors);
        m_tls = tls.get();
        m_socket = std::move(tls);
    } else {
        m_socket = std::make_unique<QTcpSocket>();
    }
    m_socket->setReadBufferSize(readBufferBytes);
    connect(m_socket.get(), &QTcpSocket::readyRead, this, &HttpRequest::readAvailable);
    connect(m_socket.get(), &QTcpSocket::disconnected, this, &HttpRequest::peerClosed);
    connect(m_socket.get(), &QTcpSocket::errorOccurred, this, &HttpRequest::socketFailed);
}

void HttpRequest::sendRequest()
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

void HttpRequest::readAvailable()
{
    // While a slice is queued, the queued call reads what has come.
    if (m_delivered || m_continueQueued)
        return;
    m_reader.feed(m_socket->readAll());
    afterWork();
}

void HttpRequest::continueReading()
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

void HttpRequest::peerClosed()
{
    if (m_delivered)
        return;
    // At most the read buffer's worth: the reader parses it in slices and
    // takes the close once it is through.
    m_reader.feed(m_socket->readAll());
    m_reader.finishInput();
    afterWork();
}

void HttpRequest::afterWork()
{
    deliverIfDone();
    if (m_delivered || m_continueQueued)
        return;
    if (m_reader.hasMoreWork() || m_socket->bytesAvailable() > 0) {
        m_continueQueued = true;
        QMetaObject::invokeMethod(this, &HttpRequest::continueReading, Qt::QueuedConnection);
    }
}

void HttpRequest::noteTlsErrors(const QList<QSslError> &errors)
{
    // Not ignored: the socket ends the handshake once this returns. Each
    // reason once, however long the certificate chain.
    for (const QSslError &error : errors) {
        const QString reason = error.errorString();
        if (!m_tlsErrors.contains(reason))
            m_tlsErrors.append(reason);
    }
}

void HttpRequest::socketFailed(QAbstractSocket::SocketError error)
{
    // A close is the end of a body that has no length; disconnected follows.
    if (m_delivered || error == QAbstractSocket::RemoteHostClosedError)
        return;
    QString detail;
    if (isTlsError(error))
        detail = m_tlsErrors.isEmpty() ? m_socket->errorString() : m_tlsErrors.join(QLatin1String("; "));
    fail(networkErrorFor(error), detail);
}

void HttpRequest::deliverIfDone()
{
    if (!m_reader.isFinished())
        return;
    if (m_reader.state() == HttpResponseReader::State::Failed) {
        fail(m_reader.errorCode());
        return;
    }
    cancel();
    emit finished(m_reader.statusCode(), m_reader.headers(), m_reader.takeBody());
}

void HttpRequest::fail(int code, const QString &detail)
{
    cancel();
    emit failed(code, detail);
}
