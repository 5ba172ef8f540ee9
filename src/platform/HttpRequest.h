#pragma once

#include "platform/HostLookup.h"
#include "platform/HttpResponseReader.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>

class ConnectionRace;
class HttpExchange;

// One GET over http or https: the one path of every request the program
// makes.
//
// The host name is looked up by HostLookup, charged to the requester (the
// long-lived socket the request belongs to), and the connection raced to
// the addresses found (ConnectionRace: every address gets its turn, the next
// beside one slow to answer); the request's Host header still names the
// host. No socket is ever given a name to look up itself, so nothing waits
// for a name server at the quit. Both run on this thread's event loop.
//
// The connection that wins goes to an HttpExchange, which makes the TLS
// handshake over https, sends the request and reads the reply: on this
// thread for http, as the receivers' polls need no hop; on one of the
// TlsThreads for https, so that no handshake or certificate check a peer
// makes long holds this thread. Its outcome comes back as this request's
// signals, from the event loop.
//
// cancel() detaches the exchange and lets it go; a cancelled request emits
// nothing more, not even for a lookup answered or an outcome queued before
// it. The destructor cancels first.
class HttpRequest : public QObject
{
    Q_OBJECT

public:
    HttpRequest(const QUrl &url, qint64 maxBodySize, const QObject *requester, QObject *parent);
    ~HttpRequest() override;

    void start();
    void cancel();
    const QUrl &url() const { return m_url; }
    bool isSecure() const;

signals:
    void finished(int statusCode, const HttpResponseReader::Headers &headers, const QByteArray &body);
    // detail: why a secure connection failed or ended, the program's words
    // and, where it has them, the TLS library's; empty for other errors.
    void failed(int code, const QString &detail);

private:
    // Lets an exchange go from the thread of its owner, whichever thread it
    // lives on.
    struct LetGo
    {
        void operator()(HttpExchange *exchange) const;
    };

    void failLater(int code);
    void lookedUp(const HostLookup::Addresses &addresses);
    void connectionWon();
    void exchangeFinished(int statusCode, const HttpResponseReader::Headers &headers, const QByteArray &body);
    void fail(int code, const QString &detail = {});

    QUrl m_url;
    QPointer<const QObject> m_requester;
    qint64 m_maxBodySize;
    // A child while connecting; gone once a connection was won.
    QPointer<ConnectionRace> m_race;
    std::unique_ptr<HttpExchange, LetGo> m_exchange;
    bool m_delivered = false;
};
