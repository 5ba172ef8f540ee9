#pragma once

#include "platform/HostLookup.h"
#include "platform/HttpResponseReader.h"

#include <QObject>
#include <QPointer>
#include <QSslError>
#include <QStringList>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

class ConnectionRace;
class QSslSocket;

// One GET over http or https on this thread's event loop: the one path of
// every request the program makes.
//
// The host name is looked up by HostLookup, charged to the requester (the
// long-lived socket the request belongs to), and the connection raced to
// the addresses found (ConnectionRace: every address gets its turn, the next
// beside one slow to answer); the request's Host header still names the
// host. The connection that wins is adopted by the request's socket; over
// https a QSslSocket starts its handshake on it with the URL's host as the
// name its certificate must carry and as the name sent in the handshake
// (SNI), checked against the system's certificate store as Qt's default
// configuration holds it. No socket is ever given a name to look up itself,
// so nothing waits for a name server at the quit.
//
// A certificate that is not accepted, or a handshake that fails, ends the
// request as an error (QNetworkReply::SslHandshakeFailedError) whose detail
// gives the TLS library's reasons; nothing is ever accepted in spite of them.
//
// cancel() detaches the connection before it is closed, so nothing it emits
// while closing (a closing socket reports "disconnected") reaches this
// request; the destructor cancels first, and a cancelled request emits
// nothing more, not even for a lookup answered after it.
//
// Work per event is bounded: the socket holds at most readBufferBytes, and
// what the reader cannot parse in one slice is parsed in further slices from
// the event loop, so other receivers' answers and the timers go between.
class HttpRequest : public QObject
{
    Q_OBJECT

public:
    // Four times a receiver's usual answer; a larger one comes in several reads.
    static constexpr qint64 readBufferBytes = 256 * 1024;

    HttpRequest(const QUrl &url, qint64 maxBodySize, const QObject *requester, QObject *parent);
    ~HttpRequest() override;

    void start();
    void cancel();
    const QUrl &url() const { return m_url; }
    bool isSecure() const;
    // The request line and head sent for url.
    static QByteArray requestHead(const QUrl &url);

signals:
    void finished(int statusCode, const HttpResponseReader::Headers &headers, const QByteArray &body);
    // detail: why a secure connection failed, in the TLS library's words;
    // empty for other errors.
    void failed(int code, const QString &detail);

private:
    void failLater(int code);
    void lookedUp(const HostLookup::Addresses &addresses);
    void connectionWon();
    void makeSocket();
    void sendRequest();
    void readAvailable();
    void continueReading();
    void peerClosed();
    void socketFailed(QAbstractSocket::SocketError error);
    void noteTlsErrors(const QList<QSslError> &errors);
    void afterWork();
    void deliverIfDone();
    void fail(int code, const QString &detail = {});

    QUrl m_url;
    QPointer<const QObject> m_requester;
    // Declared before the socket so that it outlives it.
    HttpResponseReader m_reader;
    std::unique_ptr<QTcpSocket> m_socket;
    // m_socket itself when the request is secure.
    QSslSocket *m_tls = nullptr;
    // A child while connecting; gone once a connection was adopted.
    QPointer<ConnectionRace> m_race;
    QStringList m_tlsErrors;
    bool m_delivered = false;
    bool m_continueQueued = false;
};
