/*
 * Tests ConnectionRace, which tries a list of endpoints with staggered, bounded attempts and hands
 * the winning connection's descriptor to a socket through handOverTo(). Each test starts a race
 * and waits with the EVENTUALLY macros for connected or failed. It then checks winner(), the
 * attemptsStarted() and attemptsInFlight() counters, and the number of TCP sockets still open to
 * each port. Three kinds of local endpoint are used: a listening QTcpServer that serves, a
 * ClosedPort that refuses, and a BlackHoleListener that never answers. The last test checks the
 * order interleaved() gives to addresses of two families.
 */
#include "platform/ConnectionRace.h"

#include "support/BlackHoleListener.h"
#include "support/HangBound.h"
#include "support/OpenTcpSockets.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Failures name the endpoints.
void PrintTo(const ConnectionRace::Endpoint &endpoint, std::ostream *out)
{
    *out << endpoint.address.toString().toStdString() << " port " << endpoint.port;
}

namespace {

using Endpoint = ConnectionRace::Endpoint;
using Endpoints = ConnectionRace::Endpoints;
using namespace std::chrono_literals;

Endpoint local(quint16 port)
{
    return Endpoint{QHostAddress(QHostAddress::LocalHost), port};
}

// A port on 127.0.0.1 that refuses every connection at once: bound, so that
// nobody else listens there, but not listening.
class ClosedPort
{
public:
    // Binding to port 0 lets the kernel pick a free port, and getsockname() reads back which one
    // it picked. Because listen() is never called, connections to that port are refused.
    // SOCK_CLOEXEC keeps the descriptor out of child processes.
    ClosedPort()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), length);
        ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    // The port stays reserved until destruction. Copying is deleted so the descriptor is closed
    // exactly once.
    ~ClosedPort() { ::close(m_socket); }
    ClosedPort(const ClosedPort &) = delete;
    ClosedPort &operator=(const ClosedPort &) = delete;

    quint16 port() const { return m_port; }

private:
    int m_socket = -1;
    quint16 m_port = 0;
};

// Enough turns of the event loop for any signal already on its way to come.
void turnTheEventLoop()
{
    for (int i = 0; i < 100; ++i)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

// Members are initialised in declaration order. The spies are declared after race because they
// take race.get().
struct ConnectionRaceTest : ::testing::Test {
    QTcpServer server;
    ClosedPort closed;
    std::unique_ptr<ConnectionRace> race = std::make_unique<ConnectionRace>();
    QSignalSpy won{race.get(), &ConnectionRace::connected};
    QSignalSpy failed{race.get(), &ConnectionRace::failed};

    // Port 0 is passed implicitly, so the server gets any free loopback port.
    void SetUp() override { ASSERT_TRUE(server.listen(QHostAddress::LocalHost)); }

    Endpoint serving() const { return local(server.serverPort()); }
    Endpoint refusing() const { return local(closed.port()); }
};

// The winner's descriptor carries the connection whole: adopted by a socket,
// bytes go both ways.
void expectUsable(ConnectionRace &race, QTcpServer &server)
{
    // handOverTo() succeeds once and then returns false. After that, four bytes are sent in each
    // direction through the adopted socket.
    QTcpSocket client;
    ASSERT_TRUE(race.handOverTo(client));
    EXPECT_EQ(client.state(), QAbstractSocket::ConnectedState);
    QTcpSocket again;
    EXPECT_FALSE(race.handOverTo(again)) << "handed over once";
    EVENTUALLY_TRUE(server.hasPendingConnections());
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
    client.write("ping");
    EVENTUALLY_TRUE(peer->bytesAvailable() == 4);
    EXPECT_EQ(peer->readAll(), "ping");
    peer->write("pong");
    EVENTUALLY_TRUE(client.bytesAvailable() == 4);
    EXPECT_EQ(client.readAll(), "pong");
}

// The silent address makes the first attempt hang. The second attempt starts only after the
// attempt delay, wins, and the hanging attempt is closed.
TEST_F(ConnectionRaceTest, AnAddressThatNeverAnswersGetsASecondAttemptBesideIt)
{
    BlackHoleListener hole;
    ASSERT_TRUE(hole.isReady());
    race->start({local(hole.port()), serving()});
    EXPECT_EQ(race->attemptsStarted(), 1) << "the next waits for the delay";
    EVENTUALLY_EQ(won.count(), 1);
    EXPECT_EQ(race->winner(), serving());
    EXPECT_EQ(race->attemptsStarted(), 2);
    EXPECT_EQ(race->attemptsInFlight(), 0);
    EXPECT_EQ(openTcpSocketsTo(hole.port()), hole.ownConnections()) << "the silent attempt is closed";
    expectUsable(*race, server);
    EXPECT_EQ(failed.count(), 0);
}

// A socket used before, as the DX-label editor's one socket is: bytes
// written just before a disconnection still go out, as they do from a socket
// that connected itself.
TEST_F(ConnectionRaceTest, AnAdoptingSocketAbortedBeforeSendsWhatItWroteBeforeItsDisconnection)
{
    // The same check runs for a plain socket and a TLS socket. Each is aborted before adoption,
    // like a socket being reused.
    const struct {
        const char *what;
        std::function<std::unique_ptr<QTcpSocket>()> make;
    } cases[] = {
        {"plain", [] { return std::make_unique<QTcpSocket>(); }},
        {"TLS", [] { return std::make_unique<QSslSocket>(); }},
    };
    for (const auto &c : cases) {
        ConnectionRace race;
        QSignalSpy won(&race, &ConnectionRace::connected);
        race.start({serving()});
        EVENTUALLY_EQ(won.count(), 1);
        const std::unique_ptr<QTcpSocket> client = c.make();
        QSignalSpy errors(client.get(), &QAbstractSocket::errorOccurred);
        client->abort();
        ASSERT_TRUE(race.handOverTo(*client)) << c.what;
        EXPECT_EQ(client->state(), QAbstractSocket::ConnectedState) << c.what;
        EVENTUALLY_TRUE(server.hasPendingConnections());
        const std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
        client->write("last words");
        client->disconnectFromHost();
        EVENTUALLY_TRUE(client->state() == QAbstractSocket::UnconnectedState);
        // The wait also ends if the peer disconnects, so bytes that never arrive fail on readAll()
        // instead of hanging the test.
        EVENTUALLY_TRUE(peer->bytesAvailable() == 10 || peer->state() != QAbstractSocket::ConnectedState);
        EXPECT_EQ(peer->readAll(), "last words") << c.what;
        EXPECT_EQ(errors.count(), 0) << c.what;
    }
}

// With a delay out of reach, only a failure can start the next attempt.
TEST_F(ConnectionRaceTest, AnAddressThatRefusesHandsOverAtOnce)
{
    // Two refusing ports come first. Each refusal has to start the next attempt at once, because
    // the 24-hour delay never expires.
    ClosedPort another;
    race->setAttemptDelay(24h);
    race->start({refusing(), local(another.port()), serving()});
    EVENTUALLY_EQ(won.count(), 1);
    EXPECT_EQ(race->winner(), serving());
    EXPECT_EQ(race->attemptsStarted(), 3);
    expectUsable(*race, server);
}

TEST_F(ConnectionRaceTest, EveryAddressFailingReportsTheMostTellingError)
{
    // A null QHostAddress, which has no address family.
    const Endpoint noFamily{QHostAddress(), 80};
    const ClosedPort another;
    const struct {
        const char *what;
        Endpoints endpoints;
        QAbstractSocket::SocketError error;
    } cases[] = {
        {"two refusing", {refusing(), local(another.port())}, QAbstractSocket::ConnectionRefusedError},
        {"no address at all", {}, QAbstractSocket::HostNotFoundError},
        {"an address of no family", {noFamily}, QAbstractSocket::UnsupportedSocketOperationError},
        {"a refusal before another failure", {refusing(), noFamily}, QAbstractSocket::ConnectionRefusedError},
        {"a refusal after another failure", {noFamily, refusing()}, QAbstractSocket::ConnectionRefusedError},
    };
    // A refusal outranks an unsupported address in either order. An empty list reports
    // HostNotFoundError. Even failures known inside start() are reported only later, from the
    // event loop.
    for (const auto &c : cases) {
        ConnectionRace race;
        QSignalSpy failed(&race, &ConnectionRace::failed);
        QSignalSpy won(&race, &ConnectionRace::connected);
        race.start(c.endpoints);
        EXPECT_EQ(failed.count(), 0) << c.what << ": never from within start()";
        EVENTUALLY_EQ(failed.count(), 1);
        EXPECT_EQ(failed.at(0).at(0).value<QAbstractSocket::SocketError>(), c.error) << c.what;
        // Every endpoint was tried once before the failure was reported.
        EXPECT_EQ(race.attemptsStarted(), c.endpoints.size()) << c.what;
        QTcpSocket socket;
        EXPECT_FALSE(race.handOverTo(socket)) << c.what;
        // After the single failure, further turns of the event loop bring no second failed signal
        // and no connected signal.
        turnTheEventLoop();
        EXPECT_EQ(failed.count(), 1) << c.what;
        EXPECT_EQ(won.count(), 0) << c.what;
    }
}

// Attempts past the bound wait for one in flight to fail, not for the delay.
TEST_F(ConnectionRaceTest, AttemptsInFlightStayWithinTheBound)
{
    // The listener is held by pointer so it can be destroyed partway through. Its own connections
    // are counted first so they can be subtracted from later counts.
    auto hole = std::make_unique<BlackHoleListener>();
    ASSERT_TRUE(hole->isReady());
    const quint16 holePort = hole->port();
    const int own = hole->ownConnections();
    // There are two more silent endpoints than the bound allows, followed by one that serves. With
    // a delay of 0, only the bound holds them back.
    Endpoints endpoints(ConnectionRace::maxAttemptsInFlight + 2, local(holePort));
    endpoints.append(serving());
    race->setAttemptDelay(0ms);
    race->start(endpoints);
    EVENTUALLY_EQ(race->attemptsInFlight(), ConnectionRace::maxAttemptsInFlight);
    turnTheEventLoop();
    EXPECT_EQ(race->attemptsStarted(), ConnectionRace::maxAttemptsInFlight);
    EXPECT_EQ(openTcpSocketsTo(holePort) - own, ConnectionRace::maxAttemptsInFlight);
    EXPECT_FALSE(server.hasPendingConnections());

    // Without its listener the silent address refuses the handshake sent
    // again: the attempts fail, and the rest go on to the one that serves.
    hole.reset();
    EVENTUALLY_EQ(won.count(), 1);
    EXPECT_EQ(race->winner(), serving());
    EXPECT_EQ(race->attemptsStarted(), endpoints.size());
    EXPECT_EQ(openTcpSocketsTo(holePort), 0);
}

// Each case cancels or deletes the race at a chosen point. Afterwards there must be no further
// signals and no socket left open to either listener.
TEST_F(ConnectionRaceTest, EndingTheRaceAtAnyPointLeavesNoSocketAndSaysNothingMore)
{
    BlackHoleListener hole;
    ASSERT_TRUE(hole.isReady());
    const Endpoint silent = local(hole.port());
    enum class When { BeforeTheEventLoop, WhileAttemptsHang, AfterTheWin, InItsConnectedSignal };
    const struct {
        const char *what;
        Endpoints endpoints;
        When when;
        bool destroy;
    } cases[] = {
        {"cancelled with a win on its way", {serving()}, When::BeforeTheEventLoop, false},
        {"destroyed with a win on its way", {serving()}, When::BeforeTheEventLoop, true},
        {"cancelled with a refusal on its way", {refusing()}, When::BeforeTheEventLoop, false},
        {"destroyed with a refusal on its way", {refusing()}, When::BeforeTheEventLoop, true},
        {"cancelled with its failure known in start()", {Endpoint{QHostAddress(), 80}}, When::BeforeTheEventLoop,
         false},
        {"cancelled while attempts hang", {silent, silent, silent}, When::WhileAttemptsHang, false},
        {"destroyed while attempts hang", {silent, silent, silent}, When::WhileAttemptsHang, true},
        {"cancelled after the win, the descriptor not taken", {serving(), silent}, When::AfterTheWin, false},
        {"destroyed after the win, the descriptor not taken", {serving(), silent}, When::AfterTheWin, true},
        {"destroyed in its connected signal", {serving(), silent}, When::InItsConnectedSignal, true},
    };
    for (const auto &c : cases) {
        // A QPointer, so that the case where the race is deleted inside its own connected signal
        // can be detected with isNull().
        QPointer<ConnectionRace> race = new ConnectionRace;
        QSignalSpy won(race.data(), &ConnectionRace::connected);
        QSignalSpy failed(race.data(), &ConnectionRace::failed);
        race->setAttemptDelay(0ms);
        if (c.when == When::InItsConnectedSignal)
            QObject::connect(race.data(), &ConnectionRace::connected, [&race] { delete race.data(); });
        race->start(c.endpoints);
        switch (c.when) {
        case When::BeforeTheEventLoop:
            break;
        case When::WhileAttemptsHang:
            EVENTUALLY_EQ(race->attemptsInFlight(), c.endpoints.size());
            break;
        case When::AfterTheWin:
            EVENTUALLY_EQ(won.count(), 1);
            break;
        case When::InItsConnectedSignal:
            EVENTUALLY_TRUE(race.isNull());
            break;
        }
        const qsizetype wins = won.count();
        if (c.destroy)
            delete race.data();
        else
            race->cancel();
        turnTheEventLoop();
        EXPECT_EQ(won.count(), wins) << c.what;
        EXPECT_EQ(failed.count(), 0) << c.what;
        EXPECT_EQ(openTcpSocketsTo(hole.port()), hole.ownConnections()) << c.what;
        EXPECT_EQ(openTcpSocketsTo(server.serverPort()), 0) << c.what;
        // Connections the server accepted are cleared, so the next case starts with none pending.
        while (server.hasPendingConnections())
            delete server.nextPendingConnection();
        // Frees the races that were only cancelled. For the ones already deleted, the QPointer is
        // null and the delete does nothing.
        delete race.data();
    }
}

// The order starts with the first address's family and then alternates while both families remain;
// whatever is left keeps its order. Example: a4, b4, c4, a6 becomes a4, a6, b4, c4.
TEST(ConnectionRaceOrder, FamiliesAlternateFromTheFirstAddressOn)
{
    const auto at = [](const char *address) { return Endpoint{QHostAddress(QString::fromLatin1(address)), 443}; };
    const Endpoint a6 = at("2001:db8::1"), b6 = at("2001:db8::2"), c6 = at("2001:db8::3");
    const Endpoint a4 = at("192.0.2.1"), b4 = at("192.0.2.2"), c4 = at("192.0.2.3");
    const struct {
        Endpoints resolved;
        Endpoints tried;
    } cases[] = {
        {{a6, b6, a4, b4}, {a6, a4, b6, b4}},
        {{a4, a6, b6, c6}, {a4, a6, b6, c6}},
        {{a4, b4, c4, a6}, {a4, a6, b4, c4}},
        {{a4, b4, c4}, {a4, b4, c4}},
        {{}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ConnectionRace::interleaved(c.resolved), c.tried);
}

} // namespace
