#pragma once

#include "platform/HttpResponseReader.h"

#include <QAbstractSocket>
#include <QObject>
#include <QSsl>
#include <QSslError>
#include <QStringList>
#include <QTcpSocket>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QSslSocket;

// What one request does once its connection is won: adopts the connected
// descriptor, over https makes the TLS handshake and checks the certificate,
// writes the request and reads the reply with HttpResponseReader. The same
// code for http and https; HttpRequest runs it on its own thread for http
// and on one of the TlsThreads for https, where a peer that makes the
// handshake or the certificate check costly holds up nothing but that
// thread. Everything the exchange does happens on the thread it lives on,
// from start() on; it speaks to its request only through its signals,
// queued when the request lives elsewhere.
//
// Over https the certificate must carry the URL's host, which is also the
// name sent in the handshake (SNI), and is checked against the trusted
// certificates of Qt's default configuration, its names matched as
// CertificateNames matches them. The client offers what TlsOffer lets it.
// A certificate that is not accepted, a handshake that fails or a server's
// request for a second handshake ends the exchange as an error
// (QNetworkReply::SslHandshakeFailedError) whose detail gives the reasons,
// in the TLS library's words where it has them; nothing is ever accepted
// in spite of them. A body that ends with the connection ends when the
// server's close_notify alert comes.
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
    // Intermediate certificates a chain may have between the server's own and
    // the trusted root (OpenSSL's verify depth). Real chains have at most
    // three, one more where a root is cross-signed; a longer one is refused
    // while the chain is built, before its signatures are checked, so a peer
    // cannot make one handshake check dozens of costly signatures.
    static constexpr int maxIntermediates = 5;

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
    // detail: why a secure connection failed, in the TLS library's words;
    // empty for other errors.
    void failed(int code, const QString &detail);

private:
    void makeSocket();
    void startHandshake();
    void sendRequest();
    void readAvailable();
    void continueReading();
    void peerClosed();
    void endInput(HttpResponseReader::InputEnd end);
    void alertReceived(QSsl::AlertLevel level, QSsl::AlertType type);
    void alertSent(QSsl::AlertType type);
    void requestBytesWritten(qint64 bytes);
    void encryptedBytesWritten(qint64 bytes);
    // Why a secure exchange failed, as the Debug tab shows it.
    QString failureDetail() const;
    void socketFailed(QAbstractSocket::SocketError error);
    void noteTlsErrors(const QList<QSslError> &errors);
    void afterWork();
    void deliverIfDone();
    void fail(int code, const QString &detail = {});
    void closeConnection();

    const QUrl m_url;
    int m_descriptor;
    // Declared before the socket so that it outlives it.
    HttpResponseReader m_reader;
    std::unique_ptr<QTcpSocket> m_socket;
    // m_socket itself when the exchange is secure.
    QSslSocket *m_tls = nullptr;
    QStringList m_tlsErrors;
    // The TLS peer said it had sent everything (close_notify).
    bool m_closeAnnounced = false;
    bool m_inputEnded = false;
    // A fatal alert the server sent during the handshake.
    std::optional<QSsl::AlertType> m_handshakeAlert;
    bool m_renegotiationRefused = false;
    // What tells a second handshake over TLS 1.2: the request's bytes not
    // yet encrypted, the encrypted bytes sent, and how many of those carried
    // the handshake and the request.
    qint64 m_requestBytesLeft = 0;
    qint64 m_encryptedWritten = 0;
    std::optional<qint64> m_sentWithRequest;
    bool m_alertSent = false;
    bool m_delivered = false;
    bool m_continueQueued = false;
};
