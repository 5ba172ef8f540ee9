#include "platform/HttpSocket.h"

#include "platform/HostLookup.h"
#include "platform/PlainHttpRequest.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

HttpSocket::HttpSocket(QObject *parent)
    : QObject(parent)
{
}

HttpSocket::~HttpSocket()
{
    dropReply();
}

QNetworkAccessManager &HttpSocket::networkManager()
{
    // One manager for every socket, so connections to a receiver are reused;
    // it belongs to the application object and goes with it.
    auto *application = QCoreApplication::instance();
    Q_ASSERT(application);
    static const char *const key = "tarnwickNetworkManager";
    auto *manager = application->findChild<QNetworkAccessManager *>(QLatin1String(key),
                                                                     Qt::FindDirectChildrenOnly);
    if (!manager) {
        manager = new QNetworkAccessManager(application);
        manager->setObjectName(QLatin1String(key));
    }
    return *manager;
}

QUrl HttpSocket::urlFromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    const qsizetype schemeEnd = trimmed.indexOf(QLatin1String("://"));
    if (schemeEnd > 0)
        return QUrl(trimmed);
    return QUrl(QStringLiteral("http://") + trimmed);
}

namespace {
constexpr int maxRedirects = 10;
} // namespace

void HttpSocket::get(const QString &url)
{
    dropReply();
    m_requestedUrl = url;
    m_body.clear();
    m_redirects = 0;
    start(urlFromText(url));
}

void HttpSocket::start(const QUrl &url)
{
    if (url.scheme() == QLatin1String("http")) {
        auto *request = new PlainHttpRequest(url, m_maxBodySize, this);
        m_plain = request;
        connect(request, &PlainHttpRequest::finished, this, &HttpSocket::plainFinished);
        connect(request, &PlainHttpRequest::failed, this, &HttpSocket::fail);
        request->start();
        return;
    }
    m_lookingUp = true;
    HostLookup::lookUp(url.host(), this, [this, url, dropped = m_dropped](const HostLookup::Addresses &addresses) {
        if (dropped != m_dropped)
            return;
        m_lookingUp = false;
        if (addresses.isEmpty())
            fail(QNetworkReply::HostNotFoundError);
        else
            startManaged(url);
    });
}

void HttpSocket::startManaged(const QUrl &url)
{
    QNetworkRequest request(url);
    // The manager would follow a redirect to a host it looks up itself.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = networkManager().get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::readyRead, this, &HttpSocket::readAvailable);
    connect(reply, &QNetworkReply::finished, this, &HttpSocket::finish);
    // A declared length over the limit fails before anything is buffered.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        if (!m_reply)
            return;
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_maxBodySize)
            fail(bodyTooLargeError);
    });
}

void HttpSocket::abandon()
{
    dropReply();
    m_body.clear();
}

bool HttpSocket::isBusy() const
{
    return !m_reply.isNull() || !m_plain.isNull() || m_lookingUp;
}

void HttpSocket::readAvailable()
{
    if (!m_reply)
        return;
    if (m_body.size() + m_reply->bytesAvailable() > m_maxBodySize) {
        fail(bodyTooLargeError);
        return;
    }
    m_body.append(m_reply->readAll());
}

void HttpSocket::finish()
{
    if (!m_reply)
        return;
    readAvailable();
    if (!m_reply)
        return; // the last read went over the limit
    QNetworkReply *reply = m_reply;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError networkError = reply->error();
    const Headers headers = reply->rawHeaderPairs();
    const QUrl from = reply->url();
    dropReply();

    // A server that answered with any status has delivered a page.
    if (!status.isValid()) {
        fail(networkError == QNetworkReply::NoError ? QNetworkReply::UnknownNetworkError
                                                    : networkError);
        return;
    }
    if (followRedirect(from, status.toInt(), headers))
        return;
    deliver(status.toInt(), headers, std::exchange(m_body, {}));
}

void HttpSocket::plainFinished(int statusCode, const Headers &headers, const QByteArray &body)
{
    const QUrl from = m_plain ? m_plain->url() : QUrl();
    dropReply();
    if (!followRedirect(from, statusCode, headers))
        deliver(statusCode, headers, body);
}

bool HttpSocket::followRedirect(const QUrl &from, int statusCode, const Headers &headers)
{
    const bool redirect = statusCode == 301 || statusCode == 302 || statusCode == 303 || statusCode == 307
        || statusCode == 308;
    if (!redirect || m_redirects >= maxRedirects)
        return false;
    const QByteArray location = HttpResponseReader::headerIn(headers, "Location");
    const QUrl next = from.resolved(QUrl::fromEncoded(location));
    const QString scheme = next.scheme();
    if (location.isEmpty() || !next.isValid()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    if (from.scheme() == QLatin1String("https") && scheme == QLatin1String("http")) {
        fail(QNetworkReply::InsecureRedirectError);
        return true;
    }
    ++m_redirects;
    m_body.clear();
    start(next);
    return true;
}

void HttpSocket::deliver(int statusCode, const Headers &headers, const QByteArray &body)
{
    const QString url = m_requestedUrl;
    Event_PageReceived(url, statusCode, headers, body);
    emit pageReceived(url, statusCode, headers, body);
}

void HttpSocket::fail(int code)
{
    dropReply();
    m_body.clear();
    Event_Error(code);
    emit error(code);
}

void HttpSocket::dropReply()
{
    ++m_dropped;
    m_lookingUp = false;
    // Detach before anything goes: an abandoned request may be in the middle
    // of a body and its connection still open.
    if (PlainHttpRequest *plain = m_plain) {
        m_plain = nullptr;
        plain->disconnect(this);
        plain->cancel();
        plain->deleteLater();
    }
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void HttpSocket::Event_PageReceived(const QString &, int, const Headers &, const QByteArray &)
{
}

void HttpSocket::Event_Error(int)
{
}
