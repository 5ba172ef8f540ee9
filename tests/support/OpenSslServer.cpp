#include "support/OpenSslServer.h"

#include "support/TestCertificates.h"

#include <QtGlobal>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace {

// How long a connection waits for its client at any one step: a bound for
// a hang, never a timing.
constexpr int ioBoundMs = 60'000;
// A request head longer than this is no test's.
constexpr size_t maxHeadBytes = 64 * 1024;

struct BioDeleter
{
    void operator()(BIO *bio) const { BIO_free(bio); }
};
using Bio = std::unique_ptr<BIO, BioDeleter>;

Bio memoryBio(const QByteArray &bytes)
{
    return Bio(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
}

void require(bool ok, const char *what)
{
    if (!ok)
        qFatal("OpenSslServer: %s failed: %s", what, ERR_error_string(ERR_get_error(), nullptr));
}

struct HandshakeCounts
{
    std::atomic<int> *started;
    std::atomic<int> *completed;
};

// A client's hello starts a handshake, its Finished completes one.
void countHandshakes(int writing, int, int contentType, const void *message, size_t length, SSL *, void *counts)
{
    if (writing || contentType != SSL3_RT_HANDSHAKE || length == 0)
        return;
    const auto *handshakes = static_cast<const HandshakeCounts *>(counts);
    const unsigned char type = *static_cast<const unsigned char *>(message);
    if (type == SSL3_MT_CLIENT_HELLO)
        ++*handshakes->started;
    else if (type == SSL3_MT_FINISHED)
        ++*handshakes->completed;
}

// A write to a connection the client has closed fails with EPIPE on this
// thread, and on the threads it starts, instead of ending the process.
void blockBrokenPipeSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

} // namespace

struct OpenSslServer::Context
{
    ~Context() { SSL_CTX_free(ctx); }
    SSL_CTX *ctx = nullptr;
    HandshakeCounts counts;
};

class OpenSslServer::Connection
{
public:
    Connection(OpenSslServer &server, int descriptor)
        : m_server(server)
        , m_descriptor(descriptor)
        , m_ssl(SSL_new(server.m_context->ctx))
    {
        SSL_set_fd(m_ssl, descriptor);
    }
    ~Connection()
    {
        SSL_free(m_ssl);
        ::close(m_descriptor);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void run()
    {
        if (!drive([this] { return SSL_accept(m_ssl); })) {
            ++m_server.m_failedHandshakes;
            return;
        }
        const std::optional<QByteArray> head = readHead();
        if (!head || !renegotiate())
            return;
        if (!writeAll(m_server.m_options.handler ? m_server.m_options.handler(*head) : QByteArray()))
            return;
        ++m_server.m_replies;
        drive([this] { return SSL_shutdown(m_ssl) >= 0 ? 1 : -1; });
        if (m_server.m_options.ending == Ending::CloseNotifyThenHold && holdUntilClientCloses())
            ++m_server.m_closedByClient;
    }

private:
    // Waits until the socket is ready for events; false when the server
    // stops or the client takes longer than timeoutMs (-1: no bound).
    bool waitFor(short events, int timeoutMs = ioBoundMs)
    {
        std::array<pollfd, 2> fds{pollfd{m_descriptor, events, 0}, pollfd{m_server.m_stop, POLLIN, 0}};
        const int ready = ::poll(fds.data(), fds.size(), timeoutMs);
        return ready > 0 && fds[1].revents == 0;
    }

    // Runs op until it succeeds; false on an error, the stop or the bound.
    template<typename Op>
    bool drive(const Op &op)
    {
        for (;;) {
            ERR_clear_error();
            const int result = op();
            if (result > 0)
                return true;
            if (!waitAfter(result))
                return false;
        }
    }

    // After a call that returned result: waits for what it wants to go on;
    // false on an error, the stop or the bound.
    bool waitAfter(int result)
    {
        switch (SSL_get_error(m_ssl, result)) {
        case SSL_ERROR_WANT_READ:
            return waitFor(POLLIN);
        case SSL_ERROR_WANT_WRITE:
            return waitFor(POLLOUT);
        default:
            return false;
        }
    }

    std::optional<QByteArray> readHead()
    {
        QByteArray received;
        std::array<char, 4096> buffer;
        while (!received.contains("\r\n\r\n")) {
            int got = 0;
            if (received.size() > qsizetype(maxHeadBytes)
                || !drive([&] { return got = SSL_read(m_ssl, buffer.data(), int(buffer.size())); }))
                return std::nullopt;
            received.append(buffer.data(), got);
        }
        return received.left(received.indexOf("\r\n\r\n"));
    }

    // Asks for the new handshakes the options name, each taken whole before
    // the next; false when the client refuses or leaves.
    bool renegotiate()
    {
        const Options &options = m_server.m_options;
        for (int done = 0; options.renegotiations < 0 || done < options.renegotiations; ++done) {
            if (done > 0 && options.renegotiationInterval.count() > 0) {
                pollfd stop{m_server.m_stop, POLLIN, 0};
                if (::poll(&stop, 1, int(options.renegotiationInterval.count())) != 0)
                    return false;
            }
            // Sends the HelloRequest; the client's new hello is taken as
            // reads drive the connection.
            if (!SSL_renegotiate(m_ssl) || !drive([this] { return SSL_do_handshake(m_ssl); }))
                return false;
            std::array<char, 4096> ignored;
            while (SSL_renegotiate_pending(m_ssl)) {
                ERR_clear_error();
                const int result = SSL_read(m_ssl, ignored.data(), int(ignored.size()));
                if (result <= 0 && SSL_renegotiate_pending(m_ssl) && !waitAfter(result))
                    return false;
            }
        }
        return true;
    }

    bool writeAll(const QByteArray &bytes)
    {
        constexpr qsizetype slice = 16 * 1024;
        for (qsizetype at = 0; at < bytes.size(); at += slice) {
            const int length = int(std::min(slice, bytes.size() - at));
            if (!drive([&] { return SSL_write(m_ssl, bytes.constData() + at, length); }))
                return false;
        }
        return true;
    }

    // After the close_notify: true once the client has closed the
    // connection; only the server's end stops the wait.
    bool holdUntilClientCloses()
    {
        std::array<char, 4096> ignored;
        for (;;) {
            if (!waitFor(POLLIN, -1))
                return false;
            const ssize_t got = ::recv(m_descriptor, ignored.data(), ignored.size(), MSG_DONTWAIT);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
                return true;
        }
    }

    OpenSslServer &m_server;
    const int m_descriptor;
    SSL *const m_ssl;
};

OpenSslServer::OpenSslServer(Options options)
    : m_options(std::move(options))
    , m_context(std::make_unique<Context>())
{
    SSL_CTX *ctx = SSL_CTX_new(TLS_server_method());
    require(ctx != nullptr, "SSL_CTX_new");
    m_context->ctx = ctx;
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    if (m_options.tls12Only)
        SSL_CTX_set_max_proto_version(ctx, TLS1_2_VERSION);
    // Every handshake a full one, as a server that resumes no session makes it.
    SSL_CTX_set_options(ctx, SSL_OP_NO_TICKET);
    SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_OFF);
    if (!m_options.cipherList.isEmpty())
        require(SSL_CTX_set_cipher_list(ctx, m_options.cipherList.constData()), "the cipher list");
    if (!m_options.groups.isEmpty())
        require(SSL_CTX_set1_groups_list(ctx, m_options.groups.constData()), "the groups");
    if (m_options.dhParametersPem.isEmpty()) {
        SSL_CTX_set_dh_auto(ctx, 1);
    } else {
        EVP_PKEY *parameters = PEM_read_bio_Parameters(memoryBio(m_options.dhParametersPem).get(), nullptr);
        require(parameters && SSL_CTX_set0_tmp_dh_pkey(ctx, parameters), "the DH parameters");
    }

    const Bio chain = memoryBio(m_options.identity.certificateChainPem);
    X509 *certificate = PEM_read_bio_X509(chain.get(), nullptr, nullptr, nullptr);
    require(certificate && SSL_CTX_use_certificate(ctx, certificate), "the certificate");
    X509_free(certificate);
    while (X509 *intermediate = PEM_read_bio_X509(chain.get(), nullptr, nullptr, nullptr))
        require(SSL_CTX_add0_chain_cert(ctx, intermediate), "an intermediate certificate");
    ERR_clear_error(); // the end of the chain's file
    EVP_PKEY *key = PEM_read_bio_PrivateKey(memoryBio(m_options.identity.keyPem).get(), nullptr, nullptr, nullptr);
    require(key && SSL_CTX_use_PrivateKey(ctx, key), "the key");
    EVP_PKEY_free(key);
    m_context->counts = {&m_handshakesStarted, &m_handshakes};
    SSL_CTX_set_msg_callback(ctx, countHandshakes);
    SSL_CTX_set_msg_callback_arg(ctx, &m_context->counts);

    m_stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    require(m_stop >= 0 && m_listener >= 0, "a socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    require(::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
                && ::listen(m_listener, 64) == 0
                && ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) == 0,
            "listening on 127.0.0.1");
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

OpenSslServer::~OpenSslServer()
{
    const quint64 one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_stop, &one, sizeof one);
    m_acceptor.join();
    for (std::thread &thread : m_threads)
        thread.join();
    ::close(m_listener);
    ::close(m_stop);
}

OpenSslServer::Identity OpenSslServer::fixtureIdentity(const char *name)
{
    const QByteArray file(name);
    return {TestCertificates::fixture((file + ".pem").constData()),
            TestCertificates::fixture((file + ".key").constData())};
}

QString OpenSslServer::urlFor(const QString &host, const QString &path) const
{
    return QStringLiteral("https://%1:%2%3").arg(host).arg(m_port).arg(path);
}

void OpenSslServer::acceptLoop()
{
    blockBrokenPipeSignals();
    for (;;) {
        std::array<pollfd, 2> fds{pollfd{m_listener, POLLIN, 0}, pollfd{m_stop, POLLIN, 0}};
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            return;
        if (fds[1].revents != 0)
            return;
        const int descriptor = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor < 0)
            continue;
        ++m_connections;
        m_threads.emplace_back([this, descriptor] { Connection(*this, descriptor).run(); });
    }
}
