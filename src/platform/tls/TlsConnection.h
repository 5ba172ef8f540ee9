#pragma once

#include "platform/TlsSession.h"
#include "platform/TlsTrafficWatch.h"
#include "platform/tls/TlsChainCheck.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <openssl/types.h>

#include <memory>
#include <optional>
#include <utility>

// The program's TlsSession, on OpenSSL over memory buffers. The handshake
// offers what TlsOffer lets it and checks the server's chain with
// TlsChainCheck; what follows is counted by TlsTrafficWatch.
//
// What receive() is given goes to the TLS library a slice of inputSlice
// bytes at a time, and the watch looks between slices, so that a read of
// records that carry no page (a flood of key updates, say) is stopped
// within a slice of passing the watch's bound, however much came at once.
class TlsConnection final : public TlsSession
{
public:
    // About 150 of the dearest records (key updates, with their answers):
    // a few milliseconds of the library's work.
    static constexpr qsizetype inputSlice = 4 * 1024;

    // host: the name (or address) of the URL, sent in the handshake (SNI,
    // for a name) and to be carried by the server's certificate. trusted:
    // see TlsContext.
    TlsConnection(const QString &host, const std::optional<QByteArray> &trusted);
    ~TlsConnection() override;
    TlsConnection(const TlsConnection &) = delete;
    TlsConnection &operator=(const TlsConnection &) = delete;

    void start() override;
    void receive(QByteArrayView bytes) override;
    void send(QByteArrayView bytes) override;
    QByteArray takeOutput() override { return std::exchange(m_output, {}); }
    QByteArray takePage() override { return std::exchange(m_page, {}); }
    bool isSecure() const override { return m_secure; }
    bool isClosedByPeer() const override { return m_closedByPeer; }
    const QString &failure() const override { return m_failure; }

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
