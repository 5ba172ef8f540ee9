/*
 * Fetches one web page at a time. get() records the text it was given, resets the redirect count
 * and starts an HttpRequest; that request's finished signal comes back to requestFinished and its
 * failed signal to fail. requestFinished drops the request, then either starts a new one for a
 * redirect or delivers the page. Delivery and failure each call the virtual hook first and then
 * emit the signal. Only the request held in m_request is listened to, so dropRequest is what
 * silences an old or abandoned request.
 */
#include "platform/HttpSocket.h"

#include "platform/HttpRequest.h"

#include <QNetworkReply>

HttpSocket::HttpSocket(QObject *parent)
    : QObject(parent)
{
}

HttpSocket::~HttpSocket()
{
    dropRequest();
}

QUrl HttpSocket::urlFromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    const qsizetype schemeEnd = trimmed.indexOf(QLatin1String("://"));
    if (schemeEnd > 0)
        return QUrl(trimmed);
    return QUrl(QStringLiteral("http://") + trimmed);
}

bool HttpSocket::isSecure(const QUrl &url)
{
    return url.scheme() == QLatin1String("https");
}

bool HttpSocket::isWebUrl(const QUrl &url)
{
    return isWebScheme(url.scheme());
}

bool HttpSocket::isWebScheme(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

int HttpSocket::defaultPort(const QUrl &url)
{
    // Any URL that is not https, whatever its scheme, gets 80.
    return isSecure(url) ? 443 : 80;
}

void HttpSocket::get(const QString &url)
{
    // Any request still outstanding is silenced before the new address and the count replace its
    // own.
    dropRequest();
    m_requestedUrl = url;
    m_redirects = 0;
    start(urlFromText(url));
}

void HttpSocket::start(const QUrl &url)
{
    auto *request = new HttpRequest(url, m_maxBodySize, this, this);
    m_request = request;
    connect(request, &HttpRequest::finished, this, &HttpSocket::requestFinished);
    connect(request, &HttpRequest::failed, this, &HttpSocket::fail);
    request->start();
}

void HttpSocket::abandon()
{
    dropRequest();
}

bool HttpSocket::isBusy() const
{
    return !m_request.isNull();
}

void HttpSocket::requestFinished(int statusCode, const Headers &headers, const QByteArray &body)
{
    // The url is read before dropRequest clears m_request, because it is the base a relative
    // Location resolves against.
    const QUrl from = m_request ? m_request->url() : QUrl();
    dropRequest();
    if (!followRedirect(from, statusCode, headers))
        deliver(statusCode, headers, body);
}

bool HttpSocket::followRedirect(const QUrl &from, int statusCode, const Headers &headers)
{
    const bool redirect = statusCode == 301 || statusCode == 302 || statusCode == 303 || statusCode == 307
        || statusCode == 308;
    // m_redirects is reset only by get(); once ten redirects have been followed, the eleventh 3xx
    // answer is delivered as a page with its own status.
    if (!redirect || m_redirects >= maxRedirects)
        return false;
    const QByteArray location = HttpResponseReader::headerIn(headers, "Location");
    const QUrl next = from.resolved(QUrl::fromEncoded(location));
    // An empty, invalid or non-web Location is not an error: the 3xx answer itself is delivered.
    if (location.isEmpty() || !next.isValid() || !isWebUrl(next))
        return false;
    // What was asked for over TLS is never fetched in the clear.
    if (isSecure(from) && !isSecure(next)) {
        // Returns true so requestFinished does not also deliver the redirect as a page.
        fail(QNetworkReply::InsecureRedirectError);
        return true;
    }
    ++m_redirects;
    start(next);
    return true;
}

void HttpSocket::deliver(int statusCode, const Headers &headers, const QByteArray &body)
{
    m_errorDetail.clear();
    // Copied, since a handler that calls get() changes m_requestedUrl before the signal is
    // emitted.
    const QString url = m_requestedUrl;
    Event_PageReceived(url, statusCode, headers, body);
    emit pageReceived(url, statusCode, headers, body);
}

void HttpSocket::fail(int code, const QString &detail)
{
    // The request is dropped first, so the handlers see isBusy() false and may call get() at once.
    dropRequest();
    m_errorDetail = detail;
    Event_Error(code);
    emit error(code);
}

void HttpSocket::dropRequest()
{
    // Detach before anything goes: an abandoned request may be in the middle
    // of a body and its connection still open.
    HttpRequest *request = m_request;
    if (!request)
        return;
    m_request = nullptr;
    // The request is detached before cancel(), so nothing it emits while closing reaches this
    // socket.
    request->disconnect(this);
    request->cancel();
    // deleteLater is used because this can run inside the request's own finished or failed
    // emission.
    request->deleteLater();
}

void HttpSocket::Event_PageReceived(const QString &, int, const Headers &, const QByteArray &)
{
}

void HttpSocket::Event_Error(int)
{
}
