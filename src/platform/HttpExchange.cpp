/*
 * Drives one HTTP GET over a descriptor that is already connected. start() hands the descriptor to
 * a QTcpSocket; over https it first runs a TLS session and writes the request once that session
 * reports itself secure, and over http it writes the request at once. Socket signals enter through
 * readAvailable, peerClosed and socketFailed, and incoming bytes pass through the TLS session, if
 * there is one, into the HttpResponseReader. afterWork then either delivers the outcome or queues
 * continueReading for the next slice. Every path shares m_delivered and m_continueQueued: once
 * m_delivered is set, each entry point returns at once.
 */
#include "platform/HttpExchange.h"

#include "platform/ConnectionRace.h"
#include "platform/HttpSocket.h"
#include "platform/TlsModule.h"

#include <QMutex>
#include <QNetworkReply>
#include <QThread>

#include <utility>

#include <unistd.h>

namespace {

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

// Shared by the whole process and guarded by its mutex, because exchanges run on several threads
// and a test may set the hook from any thread.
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

// Only these socket errors have a direct QNetworkReply counterpart; every other socket error
// becomes UnknownNetworkError.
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
    // The socket is detached and aborted before it is destroyed. m_descriptor is still
    // non-negative only if start() never ran, because start() swaps it for -1.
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
    // The socket may be touched only from the exchange's own thread. From any other thread the
    // close waits for the deletion, which deleteLater runs on the exchange's thread.
    if (thread() == QThread::currentThread())
        closeConnection();
    deleteLater();
}

void HttpExchange::start()
{
    m_socket = std::make_unique<QTcpSocket>();
    m_socket->setReadBufferSize(readBufferBytes);
    connect(m_socket.get(), &QTcpSocket::readyRead, this, &HttpExchange::readAvailable);
    connect(m_socket.get(), &QTcpSocket::disconnected, this, &HttpExchange::peerClosed);
    connect(m_socket.get(), &QTcpSocket::errorOccurred, this, &HttpExchange::socketFailed);
    // std::exchange leaves m_descriptor at -1 before the call, so the destructor never closes a
    // descriptor that has already been handed on.
    if (!ConnectionRace::adopt(*m_socket, std::exchange(m_descriptor, -1))) {
        fail(networkErrorFor(m_socket->error()));
        return;
    }
    if (HttpSocket::isSecure(m_url))
        startHandshake();
    else
        sendRequest();
}

void HttpExchange::startHandshake()
{
    // The hook is copied out under the lock and then called outside it, so a hook that blocks
    // holds no lock that setHandshakeHookForTesting needs.
    std::function<void()> hook;
    {
        HandshakeHook &shared = handshakeHook();
        const QMutexLocker lock(&shared.mutex);
        hook = shared.hook;
    }
    if (hook)
        hook();
    // If the exchange was closed while the hook ran (closeConnection sets m_delivered), no session
    // is started.
    if (m_delivered)
        return;
    m_tls = TlsModule::newSession(m_url.host());
    m_tls->start();
    // This sends the session's first handshake bytes, and a session that fails at once is reported
    // here.
    passTlsOutput();
}

void HttpExchange::sendRequest()
{
    const QByteArray head = requestHead(m_url);
    // The flag is set before the write so that takeSecureInput, once it sees isSecure(), does not
    // send the head a second time.
    m_requestSent = true;
    if (!m_tls) {
        m_socket->write(head);
        return;
    }
    // Over TLS the head goes into the session as plaintext and leaves, encrypted, through
    // passTlsOutput.
    m_tls->send(head);
    passTlsOutput();
}

void HttpExchange::readAvailable()
{
    // While a slice is queued, the queued call reads what has come.
    if (m_delivered || m_continueQueued)
        return;
    takeInput();
    afterWork();
}

void HttpExchange::continueReading()
{
    // The flag is cleared first so that afterWork can queue the next slice; while it was set,
    // readAvailable returned without reading.
    m_continueQueued = false;
    if (m_delivered)
        return;
    // The reader's backlog is parsed before new socket bytes are read, so the backlog does not
    // grow while the reader is behind.
    if (m_reader.hasMoreWork())
        m_reader.resume();
    else
        takeInput();
    afterWork();
}

void HttpExchange::takeInput()
{
    // At most the read buffer's worth: the reader parses it in slices.
    const QByteArray bytes = m_socket->readAll();
    if (m_tls)
        takeSecureInput(bytes);
    else
        m_reader.feed(bytes);
}

void HttpExchange::takeSecureInput(const QByteArray &bytes)
{
    m_tls->receive(bytes);
    if (!passTlsOutput())
        return;
    // The first input after which the session reports itself secure sends the request. sendRequest
    // can fail the exchange through passTlsOutput, so m_delivered is checked before going on.
    if (m_tls->isSecure() && !m_requestSent) {
        sendRequest();
        if (m_delivered)
            return;
    }
    m_reader.feed(m_tls->takePage());
    // The server has sent everything: a body without a length ends here,
    // whether or not the server then waits for the client's own
    // close_notify before it closes the connection.
    if (m_tls->isClosedByPeer())
        endInput(HttpResponseReader::InputEnd::Clean);
}

bool HttpExchange::passTlsOutput()
{
    // What the session wrote before it ended the connection (its alert,
    // say) goes out first.
    const QByteArray output = m_tls->takeOutput();
    if (!output.isEmpty())
        m_socket->write(output);
    if (m_tls->failure().isEmpty())
        return true;
    fail(QNetworkReply::SslHandshakeFailedError, m_tls->failure());
    return false;
}

void HttpExchange::peerClosed()
{
    if (m_delivered)
        return;
    // Bytes that arrived along with the close are fed first, so the reader parses them before it
    // hears of the end.
    takeInput();
    // A bare TCP close may be anyone's cut; over TLS only the server's
    // close_notify says the body is whole.
    endInput(!m_tls || m_tls->isClosedByPeer() ? HttpResponseReader::InputEnd::Clean
                                               : HttpResponseReader::InputEnd::Unannounced);
    afterWork();
}

void HttpExchange::endInput(HttpResponseReader::InputEnd end)
{
    // Only the first end counts: over TLS, takeSecureInput calls this on close_notify, and
    // peerClosed calls it again on the later TCP close.
    if (m_delivered || m_inputEnded)
        return;
    m_inputEnded = true;
    // Takes effect once the reader has parsed what it was given.
    m_reader.finishInput(end);
}

void HttpExchange::afterWork()
{
    deliverIfDone();
    if (m_delivered || m_continueQueued)
        return;
    // A slice is queued while the reader still has a backlog or the socket holds bytes not yet
    // taken. At most one slice is queued at a time.
    if (m_reader.hasMoreWork() || m_socket->bytesAvailable() > 0) {
        m_continueQueued = true;
        QMetaObject::invokeMethod(this, &HttpExchange::continueReading, Qt::QueuedConnection);
    }
}

void HttpExchange::socketFailed(QAbstractSocket::SocketError error)
{
    // A close is the end of a body that has no length; disconnected follows.
    if (error == QAbstractSocket::RemoteHostClosedError || m_delivered)
        return;
    fail(networkErrorFor(error));
}

void HttpExchange::deliverIfDone()
{
    // A reader that failed reports its own error code, with an empty detail.
    if (!m_reader.isFinished())
        return;
    if (m_reader.state() == HttpResponseReader::State::Failed) {
        fail(m_reader.errorCode());
        return;
    }
    // This sets m_delivered and detaches the socket before the signal, so a queued continueReading
    // or a late socket signal does nothing afterwards.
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
    // There is no socket when abandon or the destructor runs before start().
    if (!m_socket)
        return;
    m_socket->disconnect(this);
    m_socket->abort();
}
