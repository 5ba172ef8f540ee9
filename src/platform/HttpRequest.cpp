#include "platform/HttpRequest.h"

#include "platform/ConnectionRace.h"
#include "platform/HttpExchange.h"
#include "platform/HttpSocket.h"
#include "platform/TlsThreads.h"

#include <QNetworkReply>

void HttpRequest::LetGo::operator()(HttpExchange *exchange) const
{
    exchange->abandon();
}

HttpRequest::HttpRequest(const QUrl &url, qint64 maxBodySize, const QObject *requester, QObject *parent)
    : QObject(parent)
    , m_url(url)
    , m_requester(requester)
    , m_maxBodySize(maxBodySize)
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
    if (m_exchange)
        m_exchange->disconnect(this);
    m_exchange.reset();
}

bool HttpRequest::isSecure() const
{
    return HttpSocket::isSecure(m_url);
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
    if (!HttpSocket::isWebUrl(m_url)) {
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
            [this](QAbstractSocket::SocketError error) { fail(HttpExchange::networkErrorFor(error)); });
    race->start(ConnectionRace::endpointsOf(addresses, quint16(m_url.port(HttpSocket::defaultPort(m_url)))));
}

void HttpRequest::connectionWon()
{
    // The outcome of an exchange on another thread comes as a queued call,
    // its headers copied into it.
    static const int headersType = qRegisterMetaType<HttpResponseReader::Headers>();
    Q_UNUSED(headersType);
    const int descriptor = m_race->takeDescriptor();
    ConnectionRace::end(m_race);
    m_exchange.reset(new HttpExchange(m_url, m_maxBodySize, descriptor));
    connect(m_exchange.get(), &HttpExchange::finished, this, &HttpRequest::exchangeFinished);
    connect(m_exchange.get(), &HttpExchange::failed, this, &HttpRequest::fail);
    if (!isSecure()) {
        m_exchange->start();
        return;
    }
    TlsThreads::place(*m_exchange);
    QMetaObject::invokeMethod(m_exchange.get(), &HttpExchange::start, Qt::QueuedConnection);
}

void HttpRequest::exchangeFinished(int statusCode, const HttpResponseReader::Headers &headers,
                                   const QByteArray &body)
{
    // One queued before the request was cancelled.
    if (m_delivered)
        return;
    cancel();
    emit finished(statusCode, headers, body);
}

void HttpRequest::fail(int code, const QString &detail)
{
    if (m_delivered)
        return;
    cancel();
    emit failed(code, detail);
}
