#pragma once

#include <QAbstractSocket>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>

#include <chrono>

class QSocketNotifier;
class QTimer;

// Connects to the first of a name's addresses that answers, in the manner of
// RFC 8305 ("happy eyeballs"): an address that has not connected within
// attemptDelay gets a second attempt beside it, one that fails hands over to
// the next at once, and the first to connect wins while every other attempt
// is closed. A dual-stack host whose IPv6 path drops packets is thus reached
// over IPv4 a quarter of a second later instead of after the system's
// connect time-out, minutes on.
//
// The winner is handed over as a connected socket descriptor, adopted by the
// caller's socket through handOverTo() or adopt(): a QTcpSocket is then
// connected, whatever it speaks over the connection.
//
// The attempts are non-blocking sockets of the race's own, closed the moment
// they lose, when the race is cancelled or when it goes, so nothing outlives
// it and nothing waits at the quit. Signals come from the event loop, never
// from within start(), and none after cancel(). The race may be deleted from
// a slot connected to its signals.
class ConnectionRace : public QObject
{
    Q_OBJECT

public:
    struct Endpoint
    {
        QHostAddress address;
        quint16 port = 0;

        bool operator==(const Endpoint &other) const { return port == other.port && address == other.address; }
    };
    using Endpoints = QList<Endpoint>;

    // RFC 8305's recommended connection attempt delay.
    static constexpr std::chrono::milliseconds attemptDelay{250};
    // Attempts open at once in one race. A name answers one or two addresses
    // of each family, a handful for a large download service; sixteen in
    // flight means sixteen addresses that each stayed silent for a quarter
    // of a second, which no reachable host has. Past it the next attempt
    // waits until one of them fails.
    static constexpr int maxAttemptsInFlight = 16;

    explicit ConnectionRace(QObject *parent = nullptr);
    ~ConnectionRace() override;

    // Every address at the one port, in the resolver's order.
    static Endpoints endpointsOf(const QList<QHostAddress> &addresses, quint16 port);
    // The order attempts are made in: the families alternate, starting with
    // that of the first endpoint; within a family the given order is kept.
    static Endpoints interleaved(const Endpoints &endpoints);

    // Starts the race once; endpoints are taken in interleaved() order. No
    // endpoint at all fails with HostNotFoundError.
    void start(const Endpoints &endpoints);
    // Closes every attempt, and the winner's descriptor unless it was handed
    // over.
    // Nothing is emitted afterwards.
    void cancel();
    // How an owner lets its race go, won, failed or still running: cancelled
    // at once, deleted from the event loop (it may be the sender of the
    // signal being handled), race null before anything else happens. Nothing
    // when race is null.
    static void end(QPointer<ConnectionRace> &race);

    // Gives the winner's connected descriptor to socket (an unconnected
    // QTcpSocket) with its setSocketDescriptor, once. False
    // before connected(), after it was handed over, and when socket refuses
    // it (then socket has the error and the descriptor is closed).
    bool handOverTo(QAbstractSocket &socket);
    // The winner's connected descriptor, now the caller's to adopt (on
    // whatever thread its socket lives) or close; -1 before connected() and
    // after it was handed over.
    int takeDescriptor();
    // Gives descriptor to socket (an unconnected QTcpSocket) with its
    // setSocketDescriptor; when socket refuses it, socket has the
    // error and the descriptor is closed.
    static bool adopt(QAbstractSocket &socket, int descriptor);
    // The endpoint that connected (as given, before any test route).
    Endpoint winner() const { return m_winner; }

    // Attempts made so far, and those still open and connecting.
    int attemptsStarted() const { return m_started; }
    int attemptsInFlight() const { return static_cast<int>(m_inFlight.size()); }

    // Time before the next attempt starts beside those in flight; for tests
    // that make it zero or out of reach.
    void setAttemptDelay(std::chrono::milliseconds delay);

    // Tests stand for the several addresses of one name by ports on
    // 127.0.0.1: an attempt at an address in routes connects to 127.0.0.1 at
    // its port instead. Empty: none.
    static void setRoutesForTesting(const QHash<QHostAddress, quint16> &routes);
    static QHash<QHostAddress, quint16> routesForTesting();

signals:
    // handOverTo() gives the connection to a socket.
    void connected();
    // Every attempt failed. The error is ConnectionRefusedError when any
    // address refused: a host that answered is what the user can act on,
    // while another family's unreachable path says only that one route is
    // broken. Otherwise it is the error of the attempt that failed last.
    void failed(QAbstractSocket::SocketError error);

private:
    enum class State { Idle, Racing, Won, Failed, Ended };
    struct Attempt
    {
        Endpoint endpoint;
        int descriptor = -1;
        QSocketNotifier *notifier = nullptr;
    };

    void startNext();
    bool open(const Endpoint &endpoint);
    void attemptReady(int descriptor);
    void win(qsizetype index);
    void attemptFailed(qsizetype index, int error);
    void noteFailure(int error);
    void failWhenNothingLeft();
    void reportFailure();
    void close(Attempt &attempt);
    void closeAll();

    State m_state = State::Idle;
    Endpoints m_waiting;
    QList<Attempt> m_inFlight;
    QTimer *m_delay;
    int m_started = 0;
    bool m_refused = false;
    QAbstractSocket::SocketError m_error = QAbstractSocket::HostNotFoundError;
    Endpoint m_winner;
    int m_descriptor = -1;
};
