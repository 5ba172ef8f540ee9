#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <thread>

// An https server on 127.0.0.1 that speaks through OpenSSL directly, on
// threads of its own, for what Qt's server side cannot do: offer nothing
// but finite-field Diffie-Hellman in TLS 1.2, ask the client for a second
// handshake at a chosen point, flood it with key updates, demand a client
// certificate, or send close_notify and then keep the TCP connection open,
// as some TLS stacks do until the client's own comes.
//
// Each connection's TLS layer reads and writes memory, and the connection
// moves the bytes to and from its socket itself, so that what leaves in one
// send() is chosen exactly: a HelloRequest can travel with the Finished
// before it. Each connection has a thread, joined as soon as it ends;
// every wait polls a stop signal, so the destructor ends and joins the
// rest and closes every socket.
//
//   OpenSslServer::Options options;
//   options.identity = OpenSslServer::fixtureIdentity("rsa-server");
//   options.cipherList = "DHE-RSA-AES128-GCM-SHA256";
//   options.tls12Only = true;
//   OpenSslServer server(options);
//   socket.get(server.urlFor("secure.test", "/users"));
class OpenSslServer
{
public:
    struct Identity
    {
        // The server's certificate first, then the intermediates it sends.
        QByteArray certificateChainPem;
        QByteArray keyPem;
    };
    // The reply for a request's head (request line and headers, without the
    // blank line), sent as it is.
    using Handler = std::function<QByteArray(const QByteArray &requestHead)>;
    enum class Ending {
        // close_notify, then the TCP close of the server's side; the socket
        // is kept, its input thrown away, until the client closes too.
        Close,
        // close_notify, then the connection held open until the client ends it.
        CloseNotifyThenHold,
    };
    // Where the server asks for a new handshake (a HelloRequest, TLS 1.2
    // only); each ask waits for the handshake it asks for.
    enum class Renegotiation {
        // After the request is read, before the reply.
        AfterRequest,
        // In the same send() as the server's Finished of each handshake the
        // client completes, the first before any request is read.
        WithFinished,
        // In the same send() as the first half of the reply; the rest
        // follows the new handshakes.
        MidReply,
    };

    struct Options
    {
        Identity identity;
        bool tls12Only = false;
        // OpenSSL's syntax; empty: the library's defaults.
        QByteArray cipherList;
        QByteArray groups;
        // Diffie-Hellman parameters (PEM) for the DHE suites; empty: OpenSSL's
        // own, sized to the certificate's key.
        QByteArray dhParametersPem;
        // Asks the client for a certificate and fails the handshake without
        // one, with OpenSSL's own alert (handshake_failure in TLS 1.2,
        // certificate_required in 1.3). No authority is trusted for it: one
        // sent fails the handshake too.
        bool requireClientCertificate = false;
        Handler handler;
        Ending ending = Ending::Close;
        // How many times the server asks for a new handshake, at
        // renegotiationAt; -1: for as long as the client goes along.
        int renegotiations = 0;
        Renegotiation renegotiationAt = Renegotiation::AfterRequest;
        // The wait between two asks; none where they go with the Finished.
        std::chrono::milliseconds renegotiationInterval{0};
        // After the request: how many KeyUpdate messages (TLS 1.3 only) the
        // server sends, each asking the client to update its keys too and
        // each in a send() of its own, before it replies; -1: without end,
        // and no reply.
        int keyUpdates = 0;
        // Whether the server reads the socket while it sends key updates
        // (the client's answers taken through the TLS layer, its data thrown
        // away); false: from the first on it reads nothing until its close,
        // so the client's answers pile up on the client's side.
        bool readsDuringKeyUpdates = true;
    };

    explicit OpenSslServer(Options options);
    ~OpenSslServer();
    OpenSslServer(const OpenSslServer &) = delete;
    OpenSslServer &operator=(const OpenSslServer &) = delete;

    // The identity in tests/support/tls/<name>.pem and <name>.key.
    static Identity fixtureIdentity(const char *name);

    quint16 port() const { return m_port; }
    // "https://" host ":" port path, for a name the test's lookups answer.
    QString urlFor(const QString &host, const QString &path = {}) const;

    // Handshakes the client started (its hellos) and completed (its
    // Finished messages), the first and any renegotiated.
    int handshakesStarted() const { return m_handshakesStarted; }
    int handshakes() const { return m_handshakes; }
    int connections() const { return m_connections; }
    // Connections whose handshake failed.
    int failedHandshakes() const { return m_failedHandshakes; }
    // KeyUpdate messages sent whole.
    int keyUpdatesSent() const { return m_keyUpdatesSent; }
    // Replies written whole.
    int replies() const { return m_replies; }
    // Connections the client closed while the server held them open.
    int closedByClient() const { return m_closedByClient; }

private:
    struct Context;
    class Connection;
    struct ConnectionThread
    {
        std::thread thread;
        std::atomic<bool> ended{false};
    };

    void acceptLoop();
    void startConnection(int descriptor);
    void joinEndedConnections();

    const Options m_options;
    std::unique_ptr<Context> m_context;
    int m_listener = -1;
    int m_stop = -1; // an eventfd, readable once the server stops
    int m_ended = -1; // an eventfd, readable once a connection has ended
    quint16 m_port = 0;
    std::atomic<int> m_handshakesStarted{0};
    std::atomic<int> m_handshakes{0};
    std::atomic<int> m_connections{0};
    std::atomic<int> m_failedHandshakes{0};
    std::atomic<int> m_keyUpdatesSent{0};
    std::atomic<int> m_replies{0};
    std::atomic<int> m_closedByClient{0};
    // Only the acceptor's, until the destructor has joined it.
    std::list<ConnectionThread> m_connectionThreads;
    std::thread m_acceptor;
};
