#include "platform/ConnectionRace.h"
#include "platform/HttpExchange.h"
#include "platform/HttpResponseReader.h"
#include "platform/HttpSocket.h"
#include "platform/tls/TlsChainCheck.h"
#include "support/BlackHoleListener.h"
#include "support/FakeReceiver.h"
#include "support/HangBound.h"
#include "support/LocalHttpServer.h"
#include "support/OpenSslServer.h"
#include "support/RoundTrip.h"
#include "support/ScopedTestCaTrust.h"
#include "support/StalledNameServer.h"
#include "support/TestCertificates.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSslEllipticCurve>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

// https goes the one way http goes: the program's own lookup, its own
// request over a TLS socket on the connection to the address found, the
// same reply bounds, the same errors. The server is on 127.0.0.1 with a
// certificate of the tests' own authority, trusted for the test's time.

namespace {

struct Outcome
{
    std::optional<int> status;
    QByteArray body;
    HttpSocket::Headers headers;
    std::optional<int> error;
    QString detail;
};

// Fetches url on a socket of its own and waits for how it ends.
Outcome fetch(const QString &url, qint64 maxBodySize = HttpSocket::defaultMaxBodySize)
{
    HttpSocket socket;
    socket.setMaxBodySize(maxBodySize);
    QSignalSpy pages(&socket, &HttpSocket::pageReceived);
    QSignalSpy errors(&socket, &HttpSocket::error);
    socket.get(url);
    Outcome outcome;
    if (!eventually([&] { return pages.size() + errors.size() > 0; })) {
        ADD_FAILURE() << "no end to the request for " << url.toStdString();
        return outcome;
    }
    EXPECT_EQ(pages.size() + errors.size(), 1);
    EXPECT_FALSE(socket.isBusy());
    if (!pages.isEmpty()) {
        outcome.status = pages[0][1].toInt();
        outcome.headers = pages[0][2].value<HttpSocket::Headers>();
        outcome.body = pages[0][3].toByteArray();
    } else {
        outcome.error = errors[0][0].toInt();
        outcome.detail = socket.errorDetail();
    }
    return outcome;
}

void answerEveryRequest(LocalHttpServer &server, const LocalHttpServer::Response &response)
{
    server.setHandler([response](const LocalHttpServer::Request &) { return response; });
}

// A server on OpenSSL itself with the identity in tests/support/tls, which
// answers every request with a short page.
OpenSslServer::Options answeringOk(const char *identity)
{
    OpenSslServer::Options options;
    options.identity = OpenSslServer::fixtureIdentity(identity);
    options.handler = [](const QByteArray &) { return QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"); };
    return options;
}

class Https : public ::testing::Test
{
protected:
    std::optional<ScopedTestCaTrust> trust{std::in_place};
    StalledNameServer names;
};

} // namespace

// The page is delivered whole, its name in the handshake (SNI) and in the
// Host header, its certificate checked against that name and not the
// address connected to (the certificate names no address).
TEST_F(Https, PageIsDeliveredWithStatusHeadersAndBody)
{
    LocalHttpServer server(TestCertificates::secureTest());
    server.setHandler([](const LocalHttpServer::Request &r) { return LocalHttpServer::Response{200, "over TLS " + r.target}; });
    const Outcome outcome = fetch(server.urlFor(QStringLiteral("secure.test"), QStringLiteral("/users?x=1")));
    ASSERT_FALSE(outcome.error) << *outcome.error << " " << outcome.detail.toStdString();
    EXPECT_EQ(outcome.status, 200);
    EXPECT_EQ(outcome.body, QByteArray("over TLS /users?x=1"));
    EXPECT_EQ(HttpResponseReader::headerIn(outcome.headers, "Content-Type"), QByteArray("text/plain"));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests()[0].headerLines.contains("Host: secure.test:" + QByteArray::number(server.port())));
    EXPECT_EQ(server.serverNames(), QList<QByteArray>{"secure.test"});
    EXPECT_EQ(names.lookups(QStringLiteral("secure.test")), 1);
}

// A secure connection that cannot be trusted ends the request as an error
// that says why, and nothing is asked over it. That includes a certificate
// that Qt's own check accepted by its common name while its alternative
// names say it is for another host, or hold the address only as a name.
TEST_F(Https, RefusedCertificatesAreErrors)
{
    const struct {
        const char *name;
        LocalHttpServer::TlsIdentity identity;
        const char *host;
        bool testAuthorityTrusted;
        const char *because;
    } cases[] = {
        {"self-signed", TestCertificates::untrusted(), "secure.test", true, "self-signed"},
        {"for another name", TestCertificates::otherName(), "secure.test", true, "host name did not match"},
        // The program's own configuration: the system's store, which knows
        // nothing of the tests' authority.
        {"from an authority the system does not trust", TestCertificates::secureTest(), "secure.test", false,
         "issuer certificate"},
        {"address as the common name, a name entry beside it", TestCertificates::named("address-in-common-name"),
         "127.0.0.1", true, "The IP address 127.0.0.1 is not among the certificate's alternative names"},
        {"address as the common name, no alternative names", TestCertificates::named("address-in-common-name-only"),
         "127.0.0.1", true, "The IP address 127.0.0.1 is not among the certificate's alternative names"},
        {"address written as a name entry", TestCertificates::named("address-as-dns-name"), "127.0.0.1", true,
         "The IP address 127.0.0.1 is not among the certificate's alternative names"},
        {"host as the common name, another host the only entry", TestCertificates::named("name-in-common-name"),
         "secure.test", true, "The host name secure.test is not among the certificate's alternative names"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.testAuthorityTrusted)
            trust.reset();
        LocalHttpServer server(c.identity);
        const Outcome outcome = fetch(server.urlFor(QString::fromLatin1(c.host), QStringLiteral("/list")));
        trust.emplace();
        EXPECT_EQ(outcome.error, int(QNetworkReply::SslHandshakeFailedError));
        EXPECT_TRUE(outcome.detail.contains(QLatin1String(c.because), Qt::CaseInsensitive))
            << outcome.detail.toStdString();
        EXPECT_TRUE(server.requests().isEmpty());
        EXPECT_EQ(server.connections(), 1);
    }
}

// What the alternative names allow is served as before: an address by its
// address entry, a name by its name entry whatever the common name, and a
// certificate without alternative names by its common name.
TEST_F(Https, CertificateForTheHostIsServed)
{
    const struct {
        const char *name;
        const char *certificate;
        const char *host;
    } cases[] = {
        {"address entry", "address-entry", "127.0.0.1"},
        {"name entry, another common name", "name-in-alternative-names", "secure.test"},
        {"common name, no alternative names", "common-name-only", "secure.test"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LocalHttpServer server(TestCertificates::named(c.certificate));
        server.setHandler([](const LocalHttpServer::Request &r) { return LocalHttpServer::Response{200, r.target}; });
        const Outcome outcome = fetch(server.urlFor(QString::fromLatin1(c.host), QStringLiteral("/list")));
        ASSERT_FALSE(outcome.error) << *outcome.error << " " << outcome.detail.toStdString();
        EXPECT_EQ(outcome.body, QByteArray("/list"));
    }
}

// A server that answers the handshake with something that is not TLS.
TEST_F(Https, HandshakeWithAServerThatSpeaksNoTlsIsAnError)
{
    QTcpServer cleartext;
    ASSERT_TRUE(cleartext.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&cleartext, &QTcpServer::newConnection, &cleartext, [&] {
        QTcpSocket *connection = cleartext.nextPendingConnection();
        connection->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
    });
    const Outcome outcome = fetch(QStringLiteral("https://secure.test:%1/list").arg(cleartext.serverPort()));
    EXPECT_EQ(outcome.error, int(QNetworkReply::SslHandshakeFailedError));
    EXPECT_FALSE(outcome.detail.isEmpty());
}

// The bounds of a plain http reply hold over TLS: heads that never end,
// interim ones included, and a body over the limit, declared or not.
TEST_F(Https, ReplyBoundsHoldOverTls)
{
    const QByteArray interim = "HTTP/1.1 100 Continue\r\n\r\n";
    const QByteArray big(3000, 'x');
    const struct {
        const char *name;
        QByteArray raw;
        QByteArray endless;
        int error;
    } cases[] = {
        {"declared body", "HTTP/1.1 200 OK\r\nContent-Length: 3000\r\nConnection: close\r\n\r\n" + big, {},
         HttpSocket::bodyTooLargeError},
        {"undeclared body", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big, {}, HttpSocket::bodyTooLargeError},
        {"endless interim heads", interim, interim.repeated(1024), HttpSocket::headTooLargeError},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LocalHttpServer server(TestCertificates::secureTest());
        LocalHttpServer::Response response;
        response.rawReply = c.raw;
        response.endless = c.endless;
        answerEveryRequest(server, response);
        const Outcome outcome = fetch(server.urlFor(QStringLiteral("secure.test"), QStringLiteral("/x")), 1000);
        EXPECT_EQ(outcome.error, c.error) << outcome.detail.toStdString();
        EXPECT_TRUE(outcome.body.isEmpty());
        // The program closed the connection: the endless sender stops.
        EVENTUALLY_EQ(server.connectionsEnded(), 1);
    }
}

// What was asked for over TLS is never fetched in the clear; the other way
// round is followed, its host looked up like any other.
TEST_F(Https, RedirectFromHttpsToHttpIsRefused)
{
    LocalHttpServer plain;
    plain.setHandler([](const LocalHttpServer::Request &r) { return LocalHttpServer::Response{200, "plain " + r.target}; });
    LocalHttpServer secure(TestCertificates::secureTest());
    secure.setHandler([&](const LocalHttpServer::Request &r) {
        LocalHttpServer::Response response;
        if (r.target == "/down")
            response.rawReply = "HTTP/1.1 302 Found\r\nLocation: " + plain.url(QStringLiteral("/clear")).toLatin1()
                + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        else
            response.body = "secure " + r.target;
        return response;
    });
    const Outcome down = fetch(secure.urlFor(QStringLiteral("secure.test"), QStringLiteral("/down")));
    EXPECT_EQ(down.error, int(QNetworkReply::InsecureRedirectError));
    EXPECT_TRUE(plain.requests().isEmpty());

    plain.setHandler([&](const LocalHttpServer::Request &) {
        LocalHttpServer::Response response;
        response.rawReply = "HTTP/1.1 301 Moved\r\nLocation: "
            + secure.urlFor(QStringLiteral("up.secure.test"), QStringLiteral("/up")).toLatin1()
            + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        return response;
    });
    const Outcome up = fetch(plain.url(QStringLiteral("/start")));
    EXPECT_EQ(up.body, QByteArray("secure /up"));
    EXPECT_EQ(names.lookups(QStringLiteral("up.secure.test")), 1);
}

// A name server that answers each name once and never again: the request
// connects with that one answer, as nothing else looks the name up.
TEST_F(Https, OnlyTheProgramsOneLookupIsUsed)
{
    LocalHttpServer server(TestCertificates::secureTest());
    server.setHandler([](const LocalHttpServer::Request &r) { return LocalHttpServer::Response{200, r.target}; });
    const QString url = server.urlFor(QStringLiteral("once-list.secure.test"), QStringLiteral("/list"));
    for (int request = 1; request <= 2; ++request) {
        SCOPED_TRACE(request);
        const Outcome outcome = fetch(url);
        ASSERT_FALSE(outcome.error) << *outcome.error << " " << outcome.detail.toStdString();
        EXPECT_EQ(outcome.body, QByteArray("/list"));
    }
    EXPECT_EQ(names.lookups(QStringLiteral("once-list.secure.test")), 1);
    EXPECT_EQ(names.hanging(), 0);
}

// A name whose first address drops every packet (a dual-stack host whose
// IPv6 path is broken) and whose second serves: the second is tried beside
// the first a moment later and serves the page, over http and https alike;
// the silent attempt is given up. Addresses from the documentation range
// stand for the name's two, routed to ports on 127.0.0.1.
TEST_F(Https, NameWhoseFirstAddressNeverConnectsIsServedByItsSecond)
{
    BlackHoleListener hole;
    ASSERT_TRUE(hole.isReady());
    const QHostAddress silent(QStringLiteral("192.0.2.1"));
    const QHostAddress serving(QStringLiteral("192.0.2.2"));
    names.answer(QStringLiteral("two.secure.test"), {silent, serving});
    for (const bool secure : {false, true}) {
        SCOPED_TRACE(secure ? "https" : "http");
        std::optional<LocalHttpServer> server;
        if (secure)
            server.emplace(TestCertificates::secureTest());
        else
            server.emplace();
        server->setHandler([](const LocalHttpServer::Request &r) { return LocalHttpServer::Response{200, r.target}; });
        ConnectionRace::setRoutesForTesting({{silent, hole.port()}, {serving, server->port()}});
        const Outcome outcome = fetch(server->urlFor(QStringLiteral("two.secure.test"), QStringLiteral("/users")));
        ConnectionRace::setRoutesForTesting({});
        ASSERT_FALSE(outcome.error) << *outcome.error << " " << outcome.detail.toStdString();
        EXPECT_EQ(outcome.body, QByteArray("/users"));
        EXPECT_EQ(server->connections(), 1);
        if (secure)
            EXPECT_EQ(server->serverNames(), QList<QByteArray>{"two.secure.test"});
    }
}

namespace {

// Holds every handshake where it starts until released: a handshake a peer
// makes long (a huge Diffie-Hellman modulus, a long chain to check), without
// the peer. One held on the event loop's own thread is not held (the test
// would only hang) but noted, which fails the test.
class HeldHandshakes
{
public:
    HeldHandshakes()
    {
        HttpExchange::setHandshakeHookForTesting([this] { hold(); });
    }
    ~HeldHandshakes()
    {
        HttpExchange::setHandshakeHookForTesting({});
        m_release.release(1000);
    }
    HeldHandshakes(const HeldHandshakes &) = delete;
    HeldHandshakes &operator=(const HeldHandshakes &) = delete;

    bool entered() { return m_entered.tryAcquire(); }
    void release() { m_release.release(); }
    bool heldOnTheEventLoopsThread() const { return m_onEventLoopsThread; }

private:
    void hold()
    {
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            m_onEventLoopsThread = true;
            m_entered.release();
            return;
        }
        m_entered.release();
        m_release.tryAcquire(1, hangBoundMs);
    }

    QSemaphore m_entered;
    QSemaphore m_release;
    std::atomic<bool> m_onEventLoopsThread{false};
};

} // namespace

// A handshake that takes its time holds up neither the polls of a good
// receiver nor the timers: they go on while it is held, and the page comes
// once it is through.
TEST_F(Https, HandshakeHeldOnItsThreadLeavesTheEventLoopFree)
{
    FakeReceiver receiver;
    ASSERT_TRUE(receiver.start());
    LocalHttpServer server(TestCertificates::secureTest());
    server.setHandler([](const LocalHttpServer::Request &r) { return LocalHttpServer::Response{200, r.target}; });
    HeldHandshakes handshakes;
    HttpSocket secure;
    QSignalSpy pages(&secure, &HttpSocket::pageReceived);
    secure.get(server.urlFor(QStringLiteral("secure.test"), QStringLiteral("/list")));
    EVENTUALLY_TRUE(handshakes.entered());
    EXPECT_FALSE(handshakes.heldOnTheEventLoopsThread());

    HttpSocket poll;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &poll, [&] {
        if (!poll.isBusy())
            poll.get(QStringLiteral("127.0.0.1:%1/users").arg(receiver.port()));
    });
    tick.start(10);
    EVENTUALLY_TRUE(receiver.requestCount("/users") >= 5);
    tick.stop();
    EXPECT_TRUE(pages.isEmpty()) << "delivered while its handshake was held";
    EXPECT_EQ(server.requests().size(), 0);

    handshakes.release();
    EVENTUALLY_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0][3].toByteArray(), QByteArray("/list"));
}

// A server that takes nothing but finite-field Diffie-Hellman chooses what
// each handshake costs the client: with its largest group (8192 bits) in
// TLS 1.3, or with a modulus of its own in TLS 1.2's DHE suites. Neither is
// offered, so the handshake fails at once, nothing is asked, and the error
// says why.
TEST_F(Https, ServerThatTakesOnlyFiniteFieldDiffieHellmanIsRefused)
{
    const QSslEllipticCurve ffdhe8192 = QSslEllipticCurve::fromShortName(QStringLiteral("ffdhe8192"));
    ASSERT_TRUE(ffdhe8192.isValid());
    LocalHttpServer tls13(TestCertificates::secureTest());
    tls13.setKeyExchangeGroups({ffdhe8192});
    const Outcome refused13 = fetch(tls13.urlFor(QStringLiteral("secure.test"), QStringLiteral("/list")));
    EXPECT_EQ(refused13.error, QNetworkReply::SslHandshakeFailedError);
    EXPECT_TRUE(refused13.detail.contains(QLatin1String("finite-field Diffie-Hellman is not offered")))
        << refused13.detail.toStdString();
    EXPECT_TRUE(tls13.requests().isEmpty());

    OpenSslServer::Options options = answeringOk("rsa-server");
    options.tls12Only = true;
    options.cipherList = "DHE-RSA-AES128-GCM-SHA256:DHE-RSA-AES256-GCM-SHA384:DHE-RSA-CHACHA20-POLY1305";
    const OpenSslServer tls12(options);
    const Outcome refused12 = fetch(tls12.urlFor(QStringLiteral("secure.test"), QStringLiteral("/list")));
    EXPECT_EQ(refused12.error, QNetworkReply::SslHandshakeFailedError);
    EXPECT_TRUE(refused12.detail.contains(QLatin1String("finite-field Diffie-Hellman is not offered")))
        << refused12.detail.toStdString();
    EVENTUALLY_EQ(tls12.failedHandshakes(), 1);
    EXPECT_EQ(tls12.handshakes(), 0);
    EXPECT_EQ(tls12.replies(), 0);
}

// Every key exchange a current browser reaches a server with is still
// served: elliptic-curve Diffie-Hellman on each group offered, in TLS 1.3
// and 1.2, and RSA key transport.
TEST_F(Https, ServersCurrentBrowsersReachAreServed)
{
    const struct {
        const char *identity;
        bool tls12Only;
        const char *ciphers;
        const char *groups;
    } cases[] = {
        {"server", false, "", "X25519"},
        {"server", false, "", "P-256"},
        {"server", false, "", "P-384"},
        {"server", false, "", "P-521"},
        {"server", true, "ECDHE-ECDSA-AES128-GCM-SHA256", "X25519"},
        {"rsa-server", true, "ECDHE-RSA-AES256-GCM-SHA384", "P-256"},
        {"rsa-server", true, "AES128-GCM-SHA256", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.identity) + " " + c.ciphers + " " + c.groups);
        OpenSslServer::Options options;
        options.identity = OpenSslServer::fixtureIdentity(c.identity);
        options.tls12Only = c.tls12Only;
        options.cipherList = c.ciphers;
        options.groups = c.groups;
        options.handler = [](const QByteArray &head) {
            const QByteArray target = head.split(' ').value(1);
            return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(target.size()) + "\r\n\r\n" + target;
        };
        const OpenSslServer server(options);
        const Outcome outcome = fetch(server.urlFor(QStringLiteral("secure.test"), QStringLiteral("/list")));
        EXPECT_FALSE(outcome.error) << outcome.detail.toStdString();
        EXPECT_EQ(outcome.body, QByteArray("/list"));
    }
}

// TLS 1.2 lets a server ask for a new handshake whenever it likes, each as
// dear as the first. The client never makes one, whenever the server asks:
// with the Finished of the first (where the library would take the request
// for a second handshake before the request is even written), once or with
// the Finished of every handshake, after the request, in the middle of the
// reply. The exchange ends with its reason, only the first handshake is
// ever complete, and no reply is taken.
TEST_F(Https, ServersRequestForASecondHandshakeIsRefusedWhenever)
{
    using Renegotiation = OpenSslServer::Renegotiation;
    const struct {
        const char *name;
        Renegotiation at;
        int renegotiations;
    } cases[] = {
        {"with the Finished, once", Renegotiation::WithFinished, 1},
        {"with every Finished, without end", Renegotiation::WithFinished, -1},
        {"after the request", Renegotiation::AfterRequest, 3},
        {"in the middle of the reply", Renegotiation::MidReply, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OpenSslServer::Options options = answeringOk("server");
        options.tls12Only = true;
        options.renegotiationAt = c.at;
        options.renegotiations = c.renegotiations;
        const OpenSslServer server(options);
        const Outcome outcome = fetch(server.urlFor(QStringLiteral("secure.test"), QStringLiteral("/status")));
        EXPECT_EQ(outcome.error, QNetworkReply::SslHandshakeFailedError);
        EXPECT_EQ(outcome.detail,
                  QStringLiteral("The server asked for a second handshake on the connection, which is refused"));
        EXPECT_TRUE(outcome.body.isEmpty());
        EXPECT_EQ(server.handshakes(), 1);
        EXPECT_EQ(server.replies(), 0);
    }
}

// A TLS 1.3 server may ask the client to update its keys, each answer a
// record of the client's. One that asks without end and never sends the
// page, reading the answers or leaving them to pile up, ends the exchange
// with its reason; one that asks a few times and then replies is served.
TEST_F(Https, KeyUpdatesWithoutEndEndTheExchange)
{
    const struct {
        const char *name;
        int keyUpdates;
        bool readsAnswers;
    } cases[] = {
        {"without end, answers read", -1, true},
        {"without end, answers never read", -1, false},
        {"three, then the page", 3, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OpenSslServer::Options options = answeringOk("server");
        options.keyUpdates = c.keyUpdates;
        options.readsDuringKeyUpdates = c.readsAnswers;
        const OpenSslServer server(options);
        const Outcome outcome = fetch(server.urlFor(QStringLiteral("secure.test"), QStringLiteral("/snr")));
        if (c.keyUpdates >= 0) {
            EXPECT_FALSE(outcome.error) << outcome.detail.toStdString();
            EXPECT_EQ(outcome.body, QByteArray("ok"));
            continue;
        }
        EXPECT_EQ(outcome.error, QNetworkReply::SslHandshakeFailedError);
        EXPECT_TRUE(outcome.detail.startsWith(QLatin1String("The connection carried ")))
            << outcome.detail.toStdString();
        EXPECT_TRUE(outcome.detail.contains(QLatin1String("records that carry no page"))) << outcome.detail.toStdString();
    }
}

// A server that asks for a client certificate, which the program never
// has, is named as such: by its alert in TLS 1.3, as the likely cause of
// its TLS 1.2 alert, which says nothing of why.
TEST_F(Https, ServerThatWantsAClientCertificateIsNamed)
{
    const struct {
        const char *name;
        bool tls12Only;
        const char *because;
    } cases[] = {
        {"TLS 1.3", false,
         "The server requires a client certificate, which the program does not have (its alert: certificate "
         "required): "},
        {"TLS 1.2", true,
         "The server refused the connection (its alert: handshake failure), likely because it asks for a client "
         "certificate, which the program does not have: "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OpenSslServer::Options options = answeringOk("server");
        options.tls12Only = c.tls12Only;
        options.requireClientCertificate = true;
        const OpenSslServer server(options);
        const Outcome outcome = fetch(server.urlFor(QStringLiteral("secure.test"), QStringLiteral("/users")));
        EXPECT_EQ(outcome.error, QNetworkReply::SslHandshakeFailedError);
        EXPECT_TRUE(outcome.detail.startsWith(QLatin1String(c.because))) << outcome.detail.toStdString();
        EXPECT_FALSE(outcome.detail.contains(QLatin1String("Diffie-Hellman"))) << outcome.detail.toStdString();
        EXPECT_EQ(server.replies(), 0);
    }
}

// A certificate refused for what it is says what: signed with SHA-1, a key
// too small for the TLS library's security level, run out though the
// server also sends its root and spare certificates beside the short path
// that the chain takes (not "too long", which only the chain's own length
// is). Never "Unknown error".
TEST_F(Https, RefusedCertificateNamesItsOwnReason)
{
    const struct {
        const char *identity;
        const char *because;
    } cases[] = {
        {"sha1-leaf", "The server's certificate is signed with SHA-1, a digest too weak for the TLS library's "
                      "security level"},
        {"rsa-1024", "The server's certificate has a 1024-bit RSA key, too weak for the TLS library's security "
                     "level"},
        {"expired-with-root", "The certificate has expired"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.identity);
        const OpenSslServer server(answeringOk(c.identity));
        const Outcome outcome = fetch(server.urlFor(QStringLiteral("secure.test"), QStringLiteral("/users")));
        EXPECT_EQ(outcome.error, QNetworkReply::SslHandshakeFailedError);
        EXPECT_EQ(outcome.detail, QLatin1String(c.because));
        EXPECT_EQ(server.replies(), 0);
    }
}

// A chain whose names and name constraints would cost the library half a
// million comparisons (tens of milliseconds here, most of a second with
// the dearest names and more authorities) is refused before it checks
// them, with that reason.
TEST_F(Https, ChainWhoseNameConstraintsCostTooMuchIsRefusedUnchecked)
{
    const OpenSslServer server(answeringOk("name-constraints"));
    const Outcome outcome = fetch(server.urlFor(QStringLiteral("secure.test"), QStringLiteral("/users")));
    EXPECT_EQ(outcome.error, QNetworkReply::SslHandshakeFailedError);
    EXPECT_TRUE(outcome.detail.startsWith(QLatin1String("The certificate chain would take ")))
        << outcome.detail.toStdString();
    EXPECT_TRUE(outcome.detail.endsWith(QLatin1String(
        " comparisons of its names with its name constraints, more than the 250000 checked")))
        << outcome.detail.toStdString();
    EXPECT_EQ(server.replies(), 0);
}

// A server may send its close_notify and then wait for the client's before
// it closes the connection. A body without a length is whole at the
// close_notify: it is delivered then, and the client ends the connection.
TEST_F(Https, BodyEndsAtTheServersCloseNotifyThoughTheConnectionStaysOpen)
{
    OpenSslServer::Options options;
    options.identity = OpenSslServer::fixtureIdentity("server");
    options.ending = OpenSslServer::Ending::CloseNotifyThenHold;
    options.handler = [](const QByteArray &) { return QByteArray("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nfirst rows"); };
    const OpenSslServer server(options);
    const Outcome outcome = fetch(server.urlFor(QStringLiteral("secure.test"), QStringLiteral("/list")));
    EXPECT_FALSE(outcome.error) << outcome.detail.toStdString();
    EXPECT_EQ(outcome.body, QByteArray("first rows"));
    EVENTUALLY_EQ(server.closedByClient(), 1);
}

// A chain with more intermediate certificates than any real one is refused
// while it is built, whoever issued it; one at the bound is served.
TEST_F(Https, ChainLongerThanTheBoundIsRefused)
{
    // The fixtures chain-5 and chain-6 stand on either side of the bound.
    ASSERT_EQ(TlsChainCheck::maxIntermediates, 5);
    const OpenSslServer atTheBound(answeringOk("chain-5"));
    const Outcome served = fetch(atTheBound.urlFor(QStringLiteral("secure.test"), QStringLiteral("/list")));
    EXPECT_FALSE(served.error) << served.detail.toStdString();
    EXPECT_EQ(served.body, QByteArray("ok"));

    const OpenSslServer overTheBound(answeringOk("chain-6"));
    const Outcome refused = fetch(overTheBound.urlFor(QStringLiteral("secure.test"), QStringLiteral("/list")));
    EXPECT_EQ(refused.error, QNetworkReply::SslHandshakeFailedError);
    EXPECT_TRUE(refused.detail.startsWith(QLatin1String("The certificate chain has more than 5 intermediate certificates")))
        << refused.detail.toStdString();
    EXPECT_FALSE(refused.detail.contains(QLatin1String("Unknown error"))) << refused.detail.toStdString();
    EXPECT_EQ(overTheBound.replies(), 0);
}

// Over TLS a connection closed under the reply (no close_notify) may be
// anyone's cut: a body that ends only with the connection is then an error,
// never a page. One the server ended with close_notify, one with a length
// and a chunked one are whole as sent, however the connection ends after.
TEST_F(Https, BodyThatEndsWithTheConnectionNeedsTheServersCloseNotify)
{
    const QByteArray untilClose = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nfirst rows";
    const QByteArray withLength = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: close\r\n\r\nfirst rows";
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                               "5\r\nfirst\r\n5\r\n rows\r\n0\r\n\r\n";
    const QByteArray lengthCut = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nfirst rows";
    const struct {
        const char *name;
        QByteArray raw;
        bool closeUnderTls;
        std::optional<int> error;
    } cases[] = {
        {"no length, closed without close_notify", untilClose, true, HttpSocket::replyCutShortError},
        {"no length, ended with close_notify", untilClose, false, std::nullopt},
        {"length, then closed without close_notify", withLength, true, std::nullopt},
        {"chunked, then closed without close_notify", chunked, true, std::nullopt},
        {"length cut short", lengthCut, false, HttpSocket::replyCutShortError},
        {"length cut short without close_notify", lengthCut, true, HttpSocket::replyCutShortError},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LocalHttpServer server(TestCertificates::secureTest());
        LocalHttpServer::Response response;
        response.rawReply = c.raw;
        response.closeUnderTls = c.closeUnderTls;
        answerEveryRequest(server, response);
        const Outcome outcome = fetch(server.urlFor(QStringLiteral("secure.test"), QStringLiteral("/list")));
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(outcome.body, c.error ? QByteArray() : QByteArray("first rows"));
        EVENTUALLY_EQ(server.connectionsEnded(), 1);
    }
}

// A server that sends its close_notify in the middle of the body and then
// holds the connection open: the body is cut short at the close_notify,
// and the client ends the connection rather than wait for the rest.
TEST_F(Https, BodyCutByCloseNotifyIsCutShortThoughTheConnectionStaysOpen)
{
    const struct {
        const char *name;
        QByteArray reply;
    } cases[] = {
        {"Content-Length", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst rows"},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nfirst\r\n5\r\n rows\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OpenSslServer::Options options;
        options.identity = OpenSslServer::fixtureIdentity("server");
        options.ending = OpenSslServer::Ending::CloseNotifyThenHold;
        options.handler = [reply = c.reply](const QByteArray &) { return reply; };
        const OpenSslServer server(options);
        const Outcome outcome = fetch(server.urlFor(QStringLiteral("secure.test"), QStringLiteral("/list")));
        EXPECT_EQ(outcome.error, HttpSocket::replyCutShortError) << outcome.detail.toStdString();
        EXPECT_TRUE(outcome.body.isEmpty());
        EVENTUALLY_EQ(server.closedByClient(), 1);
    }
}
