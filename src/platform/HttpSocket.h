#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

class HttpRequest;

// An asynchronous HTTP GET client, one request at a time.
//
// get(url) starts a request; a url without a scheme ("host:8073/users") is
// fetched over plain http. When the answer is complete the socket calls its
// virtual Event_PageReceived and then emits pageReceived; an answer with any
// HTTP status (404 included) counts as a page. When no answer arrives
// (refused, reset, unknown host, an address that makes no URL, a
// certificate not accepted, body or head too large) it calls Event_Error and
// emits error with a code (QNetworkReply::NetworkError, bodyTooLargeError,
// headTooLargeError or invalidUrlError), always from the event loop, never
// within get().
//
// A new get() while a request is outstanding abandons the old one: nothing of
// it is ever delivered. A body larger than maxBodySize is abandoned as an
// error rather than buffered without end.
//
// Subclasses (the receiver polling sockets, the version check, the directory
// download, the SNR history) override Event_PageReceived / Event_Error; other
// code may connect to the signals instead. Every request, http or https, the
// first and each redirect, is an HttpRequest with a connection of its own
// (its TLS work on a thread of its own, see HttpRequest), heard of on this
// thread; the socket is the requester its name lookups are
// charged to, so the requests of later polls and the redirects count
// together. Redirects are followed here, at most maxRedirects of them; one
// from https to http is refused (QNetworkReply::InsecureRedirectError).
class HttpSocket : public QObject
{
    Q_OBJECT

public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    static constexpr qint64 defaultMaxBodySize = 8 * 1024 * 1024;
    // Error code for a body over the limit; far above QNetworkReply's codes.
    static constexpr int bodyTooLargeError = 10000;
    // Error code for a reply whose heads, interim ones included, pass the
    // reader's bounds (HttpResponseReader::maxHeadBytes, maxHeaders).
    static constexpr int headTooLargeError = 10001;
    // Error code for an address that makes no web address: no host, or not
    // a URL at all (a Setup row "::1" with its port).
    static constexpr int invalidUrlError = 10002;
    // Error code for a body the connection ended before its end: short of
    // its Content-Length or last chunk, or, over TLS, one that ends only with
    // the connection when that ended without the peer's close_notify (what
    // came may be any part of the page).
    static constexpr int replyCutShortError = 10003;

    explicit HttpSocket(QObject *parent = nullptr);
    ~HttpSocket() override;

    void get(const QString &url);
    // Abandons the outstanding request, if any; nothing of it is delivered.
    void abandon();
    bool isBusy() const;

    void setMaxBodySize(qint64 bytes) { m_maxBodySize = bytes; }
    qint64 maxBodySize() const { return m_maxBodySize; }
    // Why the last request failed when its code does not say it all: why a
    // secure connection was refused or ended (a certificate not trusted,
    // for another name, expired; a server that asked for a second
    // handshake). Empty otherwise.
    const QString &errorDetail() const { return m_errorDetail; }
    // The address of the last get(), as it was given.
    const QString &requestedUrl() const { return m_requestedUrl; }

    // Redirects followed for one get(); the next is handed over as a page.
    // A receiver or download service sends a request on once or twice.
    static constexpr int maxRedirects = 10;

    // The url a text names: plain http when the text has no scheme.
    static QUrl urlFromText(const QString &text);
    // Whether url is fetched over TLS.
    static bool isSecure(const QUrl &url);
    // Whether the client fetches url at all: http or https.
    static bool isWebUrl(const QUrl &url);
    // The same for a scheme, written in lower case as QUrl keeps it.
    static bool isWebScheme(const QString &scheme);
    // The port a URL without one names: 443 for https, else 80.
    static int defaultPort(const QUrl &url);

signals:
    void pageReceived(const QString &url, int statusCode, const HttpSocket::Headers &headers,
                      const QByteArray &body);
    void error(int code);

protected:
    virtual void Event_PageReceived(const QString &url, int statusCode, const Headers &headers,
                                    const QByteArray &body);
    virtual void Event_Error(int code);

private:
    void start(const QUrl &url);
    bool followRedirect(const QUrl &from, int statusCode, const Headers &headers);
    void requestFinished(int statusCode, const Headers &headers, const QByteArray &body);
    void deliver(int statusCode, const Headers &headers, const QByteArray &body);
    void fail(int code, const QString &detail = {});
    void dropRequest();

    QPointer<HttpRequest> m_request;
    int m_redirects = 0;
    QString m_requestedUrl;
    QString m_errorDetail;
    qint64 m_maxBodySize = defaultMaxBodySize;
};
