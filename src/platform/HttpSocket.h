#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

class PlainHttpRequest;
class QNetworkAccessManager;
class QNetworkReply;

// An asynchronous HTTP GET client, one request at a time.
//
// get(url) starts a request; a url without a scheme ("host:8073/users") is
// fetched over plain http. When the answer is complete the socket calls its
// virtual Event_PageReceived and then emits pageReceived; an answer with any
// HTTP status (404 included) counts as a page. When no answer arrives
// (refused, reset, unknown host, body or head too large) it calls Event_Error
// and emits error with a code (QNetworkReply::NetworkError, bodyTooLargeError
// or headTooLargeError).
//
// A new get() while a request is outstanding abandons the old one: nothing of
// it is ever delivered. A body larger than maxBodySize is abandoned as an
// error rather than buffered without end.
//
// Subclasses (the receiver polling sockets, the version check, the directory
// download, the SNR history) override Event_PageReceived / Event_Error; other
// code may connect to the signals instead. Plain http (the receivers) is
// fetched on this thread with a connection per request; https goes through
// one QNetworkAccessManager owned by the application object, once HostLookup
// has found the host (the manager's own lookups would hold up the quit).
// Redirects are followed here either way, each host looked up the same way;
// one from https to http is refused as the manager would refuse it.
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

    explicit HttpSocket(QObject *parent = nullptr);
    ~HttpSocket() override;

    void get(const QString &url);
    // Abandons the outstanding request, if any; nothing of it is delivered.
    void abandon();
    bool isBusy() const;

    void setMaxBodySize(qint64 bytes) { m_maxBodySize = bytes; }
    qint64 maxBodySize() const { return m_maxBodySize; }

    // The url a text names: plain http when the text has no scheme.
    static QUrl urlFromText(const QString &text);
    static QNetworkAccessManager &networkManager();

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
    void startManaged(const QUrl &url);
    bool followRedirect(const QUrl &from, int statusCode, const Headers &headers);
    void readAvailable();
    void finish();
    void plainFinished(int statusCode, const Headers &headers, const QByteArray &body);
    void deliver(int statusCode, const Headers &headers, const QByteArray &body);
    void fail(int code);
    void dropReply();

    QPointer<QNetworkReply> m_reply;
    QPointer<PlainHttpRequest> m_plain;
    // Counts the requests given up, so that a lookup's late answer for one is ignored.
    quint64 m_dropped = 0;
    bool m_lookingUp = false;
    int m_redirects = 0;
    QString m_requestedUrl;
    QByteArray m_body;
    qint64 m_maxBodySize = defaultMaxBodySize;
};
