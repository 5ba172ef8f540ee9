#pragma once

#include "platform/HttpResponseReader.h"

#include <QAbstractSocket>
#include <QObject>
#include <QTcpSocket>
#include <QUrl>

#include <functional>
#include <memory>

class TlsSession;

// What one request does once its connection is won: adopts the connected
// descriptor, over https makes the TLS handshake (a TlsSession), writes
// the request and reads the reply with HttpResponseReader. The same code
// for http and https; HttpRequest runs it on its own thread for http and on
// one of the TlsThreads for https, where a peer that makes the handshake or
// the certificate check costly holds up nothing but that thread.
// Everything the exchange does happens on the thread it lives on, from
// start() on; it speaks to its request only through its signals, queued
// when the request lives elsewhere.
//
// Over https the request is written once the handshake is complete and the
// server's certificate accepted; a refused certificate, a failed handshake
// or anything else the TLS session refuses (a second handshake, records
// that carry no page past their bound) ends the exchange as an error
// (QNetworkReply::SslHandshakeFailedError) whose detail says why. A body
// that ends with the connection ends when the server's close_notify comes.
//
// It emits one of its signals once, and then closes its connection. Its
// owner lets it go with abandon(); the descriptor is closed then if start()
// never ran.
//
// Work per event is bounded: the socket holds at most readBufferBytes, and
// what the reader cannot parse in one slice is parsed in further slices from
// the event loop, so other answers and the timers go between.
class HttpExchange : public QObject
{
    Q_OBJECT

public:
    // Four times a receiver's usual answer; a larger one comes in several reads.
    static constexpr qint64 readBufferBytes = 256 * 1024;

    // Takes descriptor, a connected socket the exchange alone closes.
    HttpExchange(const QUrl &url, qint64 maxBodySize, int descriptor);
    ~HttpExchange() override;

    // Adopts the connection and sends the request; on the exchange's thread.
    void start();

    // How the owner lets it go, from the owner's thread: nothing more is
    // emitted once the owner has disconnected; the connection is closed at
    // once when the exchange lives on the caller's thread, else as the
    // exchange is deleted from its own thread's event loop.
    void abandon();

    // The request's error code (QNetworkReply's kind) for a socket's error.
    static int networkErrorFor(QAbstractSocket::SocketError error);

    // Called on the exchange's thread just before a handshake starts, for
    // tests that hold a handshake where it runs (empty: nothing).
    static void setHandshakeHookForTesting(std::function<void()> hook);

signals:
    void finished(int statusCode, const HttpResponseReader::Headers &headers, const QByteArray &body);
    // detail: why a secure connection failed or ended, the program's words
    // and, where it has them, the TLS library's; empty for other errors.
    void failed(int code, const QString &detail);

private:
    void startHandshake();
    void sendRequest();
    void readAvailable();
    void continueReading();
    // Takes what the connection has read: the reply's bytes, over https
    // once decrypted.
    void takeInput();
    void takeSecureInput(const QByteArray &bytes);
    // Writes what the TLS session has for the server; false, the exchange
    // failed, once the session has ended the connection.
    bool passTlsOutput();
    void peerClosed();
    void endInput(HttpResponseReader::InputEnd end);
    void socketFailed(QAbstractSocket::SocketError error);
    void afterWork();
    void deliverIfDone();
    void fail(int code, const QString &detail = {});
    void closeConnection();

    const QUrl m_url;
    int m_descriptor;
    // Declared before the socket so that it outlives it.
    HttpResponseReader m_reader;
    std::unique_ptr<QTcpSocket> m_socket;
    // Over https.
    std::unique_ptr<TlsSession> m_tls;
    bool m_requestSent = false;
    bool m_inputEnded = false;
    bool m_delivered = false;
    bool m_continueQueued = false;
};
