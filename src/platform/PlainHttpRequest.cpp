/*
 * Performs one plain-http GET on the caller's event loop. start() looks the host up; connectTo()
 * keeps the addresses and tries them in turn, and a socket error before any connection moves on to
 * the next address. Once connected, the request head is written and each readyRead feeds an
 * HttpResponseReader. afterWork() delivers as soon as the reader is finished, or queues
 * continueReading so that large answers are parsed a slice per event. cancel() sets m_delivered,
 * which every handler checks, so at most one finished or failed is emitted.
 */
#include "platform/PlainHttpRequest.h"

#include <QNetworkReply>

namespace {

// Maps socket errors to QNetworkReply codes, so HttpSocket reports the same codes here as for
// https; any other error becomes UnknownNetworkError.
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
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

} // namespace

PlainHttpRequest::PlainHttpRequest(const QUrl &url, qint64 maxBodySize, QObject *parent)
    : QObject(parent)
    , m_url(url)
    , m_reader(maxBodySize)
{
    // Caps what the socket buffers per read; bytes held back are picked up by afterWork's queued
    // call.
    m_socket.setReadBufferSize(readBufferBytes);
    connect(&m_socket, &QTcpSocket::connected, this, [this] {
        // m_connected stops socketFailed from trying another address once this one has answered.
        m_connected = true;
        m_socket.write(requestHead(m_url));
    });
    connect(&m_socket, &QTcpSocket::readyRead, this, &PlainHttpRequest::readAvailable);
    connect(&m_socket, &QTcpSocket::disconnected, this, &PlainHttpRequest::peerClosed);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &PlainHttpRequest::socketFailed);
}

PlainHttpRequest::~PlainHttpRequest()
{
    cancel();
}

void PlainHttpRequest::cancel()
{
    // m_delivered is set before the abort, so handlers that still run see the request as done.
    m_delivered = true;
    m_socket.disconnect(this);
    m_socket.abort();
}

QByteArray PlainHttpRequest::requestHead(const QUrl &url)
{
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() >= 0 && url.port() != 80)
        host += ':' + QByteArray::number(url.port());
    return "GET " + target + " HTTP/1.1\r\nHost: " + host
        + "\r\nConnection: close\r\nAccept: */*\r\nUser-Agent: Mozilla/5.0\r\n\r\n";
}

void PlainHttpRequest::start()
{
    HostLookup::lookUp(m_url.host(), this, [this](const HostLookup::Addresses &addresses) { connectTo(addresses); });
}

void PlainHttpRequest::connectTo(const HostLookup::Addresses &addresses)
{
    // cancel() may have come while the lookup was outstanding.
    if (m_delivered)
        return;
    if (addresses.isEmpty()) {
        cancel();
        emit failed(QNetworkReply::HostNotFoundError);
        return;
    }
    m_untried = addresses;
    connectToNextAddress();
}

void PlainHttpRequest::connectToNextAddress()
{
    if (m_delivered || m_untried.isEmpty())
        return;
    // Clears the state of the previous failed attempt before the next address is tried; a URL
    // without a port uses 80.
    m_socket.abort();
    m_socket.connectToHost(m_untried.takeFirst(), quint16(m_url.port(80)));
}

void PlainHttpRequest::readAvailable()
{
    // While a slice is queued, the queued call reads what has come.
    if (m_delivered || m_continueQueued)
        return;
    m_reader.feed(m_socket.readAll());
    afterWork();
}

void PlainHttpRequest::continueReading()
{
    m_continueQueued = false;
    if (m_delivered)
        return;
    // Work the reader has left over is resumed before new bytes are fed, so the reader finishes
    // what it already holds first.
    if (m_reader.hasMoreWork())
        m_reader.resume();
    else
        m_reader.feed(m_socket.readAll());
    afterWork();
}

void PlainHttpRequest::peerClosed()
{
    if (m_delivered)
        return;
    // At most the read buffer's worth: the reader parses it in slices and
    // takes the close once it is through.
    m_reader.feed(m_socket.readAll());
    // Tells the reader that no more bytes will come.
    m_reader.finishInput();
    afterWork();
}

void PlainHttpRequest::afterWork()
{
    deliverIfDone();
    if (m_delivered || m_continueQueued)
        return;
    // At most one continueReading is queued at a time; it runs both while the reader has unparsed
    // input and while the read buffer cap left bytes in the socket.
    if (m_reader.hasMoreWork() || m_socket.bytesAvailable() > 0) {
        m_continueQueued = true;
        QMetaObject::invokeMethod(this, &PlainHttpRequest::continueReading, Qt::QueuedConnection);
    }
}

void PlainHttpRequest::socketFailed(QAbstractSocket::SocketError error)
{
    // A close is the end of a body that has no length; disconnected follows.
    if (m_delivered || error == QAbstractSocket::RemoteHostClosedError)
        return;
    // The next of the host's addresses, as Qt tries them; from the event
    // loop, as the socket is still reporting this one.
    if (!m_connected && !m_untried.isEmpty()) {
        QMetaObject::invokeMethod(this, &PlainHttpRequest::connectToNextAddress, Qt::QueuedConnection);
        return;
    }
    // cancel() runs before the emit, so nothing the closing socket reports afterwards can produce
    // a second result.
    cancel();
    emit failed(networkErrorFor(error));
}

void PlainHttpRequest::deliverIfDone()
{
    if (!m_reader.isFinished())
        return;
    // Detaches and aborts the connection before either signal, so any bytes that follow the
    // finished reply are ignored.
    cancel();
    if (m_reader.state() == HttpResponseReader::State::Failed)
        emit failed(m_reader.errorCode());
    else
        emit finished(m_reader.statusCode(), m_reader.headers(), m_reader.takeBody());
}
