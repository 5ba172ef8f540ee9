#include "support/OpenSslServer.h"

#include "support/TestCertificates.h"

#include <QtGlobal>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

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

struct SslDeleter
{
    void operator()(SSL *ssl) const { SSL_free(ssl); }
};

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

void raiseEvent(int eventDescriptor)
{
    const quint64 one = 1;
    [[maybe_unused]] const ssize_t written = ::write(eventDescriptor, &one, sizeof one);
}

void clearEvent(int eventDescriptor)
{
    quint64 count = 0;
    [[maybe_unused]] const ssize_t got = ::read(eventDescriptor, &count, sizeof count);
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
        , m_options(server.m_options)
        , m_descriptor(descriptor)
        , m_ssl(SSL_new(server.m_context->ctx))
        , m_incoming(BIO_new(BIO_s_mem()))
        , m_outgoing(BIO_new(BIO_s_mem()))
    {
        // The SSL owns both from here.
        SSL_set_bio(m_ssl.get(), m_incoming, m_outgoing);
    }
    ~Connection() { ::close(m_descriptor); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void run()
    {
        if (serve() && m_options.ending == Ending::CloseNotifyThenHold) {
            if (discardUntilClientCloses(-1))
                ++m_server.m_closedByClient;
            return;
        }
        // Bytes the client sends late (an answer to a key update, the rest
        // of a refused handshake) left unread at the close would reset the
        // connection, and a reset can overtake the reply's end or the
        // alert: the server's side closes first, and the socket is kept
        // until the client's own close.
        ::shutdown(m_descriptor, SHUT_WR);
        discardUntilClientCloses(ioBoundMs);
    }

private:
    // What the socket holds while a send waits for room: left there, or
    // handed to the TLS layer, so that a client blocked in a send of its
    // own cannot block this one.
    enum class Input { Left, Taken };

    SSL *ssl() const { return m_ssl.get(); }

    // The exchange the options make, up to the server's close_notify;
    // false when it ends before that.
    bool serve()
    {
        if (!drive([this] { return SSL_accept(ssl()); })) {
            ++m_server.m_failedHandshakes;
            return false;
        }
        if (!renegotiateAt(Renegotiation::WithFinished))
            return false;
        const std::optional<QByteArray> head = readHead();
        if (!head || !renegotiateAt(Renegotiation::AfterRequest) || !updateKeys() || !reply(*head))
            return false;
        ++m_server.m_replies;
        return drive([this] { return SSL_shutdown(ssl()) >= 0 ? 1 : -1; }) && sendPending();
    }

    // Waits until the socket is ready for any of events; what it is ready
    // for, or 0 when the server stops or the client takes longer than
    // timeoutMs (-1: no bound).
    short waitFor(short events, int timeoutMs = ioBoundMs) const
    {
        std::array<pollfd, 2> fds{pollfd{m_descriptor, events, 0}, pollfd{m_server.m_stop, POLLIN, 0}};
        const int ready = ::poll(fds.data(), fds.size(), timeoutMs);
        return ready > 0 && fds[1].revents == 0 ? fds[0].revents : 0;
    }

    // False when the server stops during the pause.
    bool pause(std::chrono::milliseconds pause) const
    {
        pollfd stop{m_server.m_stop, POLLIN, 0};
        return ::poll(&stop, 1, int(pause.count())) == 0;
    }

    // Hands what the socket holds to the TLS layer; false once the client
    // has closed the connection.
    bool takeInput()
    {
        std::array<char, 16 * 1024> buffer;
        const ssize_t got = ::recv(m_descriptor, buffer.data(), buffer.size(), 0);
        if (got > 0)
            return BIO_write(m_incoming, buffer.data(), int(got)) == got;
        return got < 0 && (errno == EAGAIN || errno == EINTR);
    }

    bool receive() { return waitFor(POLLIN) != 0 && takeInput(); }

    // Sends all that the TLS layer has written since the last send, in one
    // send() as far as the socket takes it.
    bool sendPending(Input input = Input::Left)
    {
        QByteArray bytes(qsizetype(BIO_ctrl_pending(m_outgoing)), Qt::Uninitialized);
        if (!bytes.isEmpty() && BIO_read(m_outgoing, bytes.data(), int(bytes.size())) != bytes.size())
            return false;
        const short awaited = input == Input::Taken ? POLLOUT | POLLIN : POLLOUT;
        for (qsizetype at = 0; at < bytes.size();) {
            const ssize_t sent = ::send(m_descriptor, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL);
            if (sent >= 0) {
                at += sent;
                continue;
            }
            if (errno == EINTR)
                continue;
            const short ready = errno == EAGAIN ? waitFor(awaited) : 0;
            if (ready == 0 || ((ready & POLLIN) && !takeInput()))
                return false;
        }
        return true;
    }

    // After a TLS call that returned result: sends what it wrote (an
    // alert, when it failed), then takes more from the client when that is
    // what it waits for; false when it cannot go on.
    bool continueAfter(int result)
    {
        const bool wantsInput = SSL_get_error(ssl(), result) == SSL_ERROR_WANT_READ;
        return sendPending() && wantsInput && receive();
    }

    // Runs op until it succeeds; what its last call wrote is left for the
    // caller to send, with whatever the caller adds. False on an error, the
    // stop or the bound.
    template<typename Op>
    bool drive(const Op &op)
    {
        for (;;) {
            ERR_clear_error();
            const int result = op();
            if (result > 0)
                return true;
            if (!continueAfter(result))
                return false;
        }
    }

    // One read of the TLS layer, its data appended to into; SSL_read's
    // result.
    int readOnce(QByteArray &into)
    {
        std::array<char, 4096> buffer;
        ERR_clear_error();
        const int got = SSL_read(ssl(), buffer.data(), int(buffer.size()));
        if (got > 0)
            into.append(buffer.data(), got);
        return got;
    }

    std::optional<QByteArray> readHead()
    {
        while (!m_received.contains("\r\n\r\n")) {
            if (m_received.size() > qsizetype(maxHeadBytes) || !drive([this] { return readOnce(m_received); }))
                return std::nullopt;
        }
        return m_received.left(m_received.indexOf("\r\n\r\n"));
    }

    // Asks for the new handshakes the options name if they go at place,
    // each taken whole before the next. What the server has written so far
    // leaves with the first HelloRequest, or alone when none goes here.
    // False when the client refuses or leaves.
    bool renegotiateAt(Renegotiation place)
    {
        if (m_options.renegotiationAt != place)
            return sendPending();
        const bool withTheFinished = place == Renegotiation::WithFinished;
        for (int done = 0; m_options.renegotiations < 0 || done < m_options.renegotiations; ++done) {
            if (!withTheFinished && done > 0 && !(sendPending() && pause(m_options.renegotiationInterval)))
                return false;
            if (!askForHandshake() || !sendPending() || !awaitHandshake())
                return false;
        }
        return sendPending();
    }

    // Writes a HelloRequest, for the caller to send.
    bool askForHandshake()
    {
        return SSL_renegotiate(ssl()) == 1 && drive([this] { return SSL_do_handshake(ssl()); });
    }

    // Reads until the client's new handshake is complete, keeping the data
    // it sends meanwhile; the server's Finished is left for the caller to
    // send.
    bool awaitHandshake()
    {
        while (SSL_renegotiate_pending(ssl())) {
            const int got = readOnce(m_received);
            if (got <= 0 && SSL_renegotiate_pending(ssl()) && !continueAfter(got))
                return false;
        }
        return true;
    }

    // Sends the key updates the options name, each on its own; false when
    // the client leaves, the flood has no end or the connection is no
    // TLS 1.3 one.
    bool updateKeys()
    {
        const Input input = m_options.readsDuringKeyUpdates ? Input::Taken : Input::Left;
        for (int sent = 0; m_options.keyUpdates < 0 || sent < m_options.keyUpdates; ++sent) {
            if (SSL_key_update(ssl(), SSL_KEY_UPDATE_REQUESTED) != 1
                || !drive([this] { return SSL_do_handshake(ssl()); }) || !sendPending(input)
                || (input == Input::Taken && !discardInput()))
                return false;
            ++m_server.m_keyUpdatesSent;
        }
        return true;
    }

    // Takes what the client has sent so far through the TLS layer, so
    // that its key updates count, and throws its data away; false once it
    // has closed or failed the connection.
    bool discardInput()
    {
        while (waitFor(POLLIN, 0) != 0) {
            if (!takeInput())
                return false;
        }
        for (QByteArray ignored;; ignored.clear()) {
            const int got = readOnce(ignored);
            if (got <= 0)
                return SSL_get_error(ssl(), got) == SSL_ERROR_WANT_READ;
        }
    }

    bool reply(const QByteArray &head)
    {
        const QByteArray page = m_options.handler ? m_options.handler(head) : QByteArray();
        const qsizetype cut = m_options.renegotiationAt == Renegotiation::MidReply ? page.size() / 2 : page.size();
        return write(page.left(cut)) && renegotiateAt(Renegotiation::MidReply) && write(page.mid(cut))
            && sendPending();
    }

    // Writes bytes for the next send.
    bool write(const QByteArray &bytes)
    {
        return bytes.isEmpty() || drive([&] { return SSL_write(ssl(), bytes.constData(), int(bytes.size())); });
    }

    // After the close_notify: true once the client has closed the
    // connection; false when the server stops first, or the client takes
    // longer than timeoutMs (-1: no bound).
    bool discardUntilClientCloses(int timeoutMs)
    {
        std::array<char, 4096> ignored;
        for (;;) {
            if (waitFor(POLLIN, timeoutMs) == 0)
                return false;
            const ssize_t got = ::recv(m_descriptor, ignored.data(), ignored.size(), 0);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
                return true;
        }
    }

    OpenSslServer &m_server;
    const Options &m_options;
    const int m_descriptor;
    const std::unique_ptr<SSL, SslDeleter> m_ssl;
    BIO *const m_incoming; // what the client sent, for the TLS layer to read
    BIO *const m_outgoing; // what the TLS layer wrote, for the next send
    QByteArray m_received; // the client's data, read ahead of its use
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
    // The identity is sent as it is, a 1024-bit key or a SHA-1 signature
    // too, for the client to judge: OpenSSL's own floor (level 2 on Debian)
    // would refuse to load it. A "@SECLEVEL=" in the cipher list still
    // sets another.
    SSL_CTX_set_security_level(ctx, 0);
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

    if (m_options.requireClientCertificate)
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);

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
    m_ended = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    require(m_stop >= 0 && m_ended >= 0 && m_listener >= 0, "a socket");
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
    raiseEvent(m_stop);
    m_acceptor.join();
    for (ConnectionThread &connection : m_connectionThreads)
        connection.thread.join();
    ::close(m_listener);
    ::close(m_ended);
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
    for (;;) {
        std::array<pollfd, 3> fds{pollfd{m_listener, POLLIN, 0}, pollfd{m_stop, POLLIN, 0}, pollfd{m_ended, POLLIN, 0}};
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            return;
        if (fds[1].revents != 0)
            return;
        if (fds[2].revents != 0)
            joinEndedConnections();
        if (fds[0].revents == 0)
            continue;
        const int descriptor = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor >= 0)
            startConnection(descriptor);
    }
}

void OpenSslServer::startConnection(int descriptor)
{
    ++m_connections;
    ConnectionThread &connection = m_connectionThreads.emplace_back();
    connection.thread = std::thread([this, descriptor, &connection] {
        Connection(*this, descriptor).run();
        connection.ended = true;
        raiseEvent(m_ended);
    });
}

void OpenSslServer::joinEndedConnections()
{
    clearEvent(m_ended);
    for (auto it = m_connectionThreads.begin(); it != m_connectionThreads.end();) {
        if (!it->ended) {
            ++it;
            continue;
        }
        it->thread.join();
        it = m_connectionThreads.erase(it);
    }
}
