#pragma once

#include "platform/TlsChainCheck.h"
#include "platform/TlsTrafficWatch.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <openssl/types.h>

#include <memory>
#include <optional>
#include <utility>

// The TLS side of one https connection, the client's, over buffers: what
// the connection reads goes in with receive(), what it must write comes out
// of takeOutput(); once isSecure(), the request goes in with send() and the
// page comes out of takePage(). The handshake offers what TlsOffer lets it
// and checks the server's chain with TlsChainCheck; what follows is counted
// by TlsTrafficWatch. Once failure() says why the connection must end,
// nothing more is taken or given.
//
// What receive() is given goes to the TLS library a slice of inputSlice
// bytes at a time, and the watch looks between slices, so that a read of
// records that carry no page (a flood of key updates, say) is stopped
// within a slice of passing the watch's bound, however much came at once.
class TlsConnection
{
public:
    // Under a millisecond of the library's work for the dearest records
    // (key updates with their answers, about 150 of them).
    static constexpr qsizetype inputSlice = 4 * 1024;

    // host: the name (or address) of the URL, sent in the handshake (SNI,
    // for a name) and to be carried by the server's certificate.
    explicit TlsConnection(const QString &host);
    ~TlsConnection();
    TlsConnection(const TlsConnection &) = delete;
    TlsConnection &operator=(const TlsConnection &) = delete;

    // Starts the handshake: its hello is then in takeOutput().
    void start();
    void receive(QByteArrayView bytes);
    // Once isSecure(): bytes of the request.
    void send(QByteArrayView bytes);

    QByteArray takeOutput() { return std::exchange(m_output, {}); }
    QByteArray takePage() { return std::exchange(m_page, {}); }

    // The first handshake is complete and the chain accepted.
    bool isSecure() const { return m_secure; }
    // The server said it has sent everything (close_notify).
    bool isClosedByPeer() const { return m_closedByPeer; }
    // Why the connection must end, as the Debug tab shows it: the
    // program's words and, where it has them, the TLS library's; empty
    // while it may go on.
    const QString &failure() const { return m_failure; }

private:
    struct SslFree
    {
        void operator()(SSL *connection) const;
    };

    void takeSlice(QByteArrayView slice);
    void continueHandshake();
    void readPage();
    void collectOutput();
    void fail(const QString &why);
    // Why a failed handshake or read failed; libraryWords: the library's.
    QString failureFrom(const QString &libraryWords) const;
    static void observe(int writing, int version, int contentType, const void *message, size_t length, SSL *,
                        void *connection);

    TlsChainCheck m_chainCheck;
    TlsTrafficWatch m_watch;
    std::unique_ptr<SSL, SslFree> m_ssl;
    // Owned by m_ssl.
    BIO *m_inputBio = nullptr;
    BIO *m_outputBio = nullptr;
    QByteArray m_output;
    QByteArray m_page;
    bool m_secure = false;
    bool m_closedByPeer = false;
    QString m_failure;
    // What the server said: it asked for a client certificate; a fatal
    // alert it sent.
    bool m_certificateRequested = false;
    std::optional<int> m_fatalAlert;
};
