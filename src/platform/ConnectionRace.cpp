/*
 * Races TCP connects to several endpoints on raw non-blocking sockets and hands the first
 * connected descriptor to a QAbstractSocket. start orders the endpoints with families alternating
 * and opens one attempt. Each success restarts the delay timer, whose timeout opens the next while
 * fewer than maxAttemptsInFlight are pending. Each attempt's write notifier calls attemptReady,
 * which either wins, closing the rest and emitting connected, or fails it and moves on at once.
 * When nothing is waiting or in flight, failed is emitted through the event loop. State runs Idle,
 * Racing, then Won or Failed, then Ended on cancel or report; cancel closes every descriptor the
 * object still owns.
 */
#include "platform/ConnectionRace.h"

#include <QNetworkProxy>
#include <QSignalBlocker>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <utility>

#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// One map shared by every race in the process: a listed address is dialled at localhost on the
// mapped port instead.
QHash<QHostAddress, quint16> &testRoutes()
{
    static QHash<QHostAddress, quint16> routes;
    return routes;
}

// Errno values not listed map to UnknownSocketError; the last failure's mapping becomes m_error.
QAbstractSocket::SocketError socketError(int error)
{
    switch (error) {
    case ECONNREFUSED:
        return QAbstractSocket::ConnectionRefusedError;
    case ETIMEDOUT:
        return QAbstractSocket::SocketTimeoutError;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN:
    case EHOSTDOWN:
    case ECONNRESET:
    case ECONNABORTED:
        return QAbstractSocket::NetworkError;
    case EACCES:
    case EPERM:
        return QAbstractSocket::SocketAccessError;
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
        return QAbstractSocket::SocketResourceError;
    case EADDRNOTAVAIL:
        return QAbstractSocket::SocketAddressNotAvailableError;
    case EAFNOSUPPORT:
    case EPROTONOSUPPORT:
    case EINVAL:
        return QAbstractSocket::UnsupportedSocketOperationError;
    default:
        return QAbstractSocket::UnknownSocketError;
    }
}

// The system's form of an endpoint; false for an address of no family.
bool toSockaddr(const ConnectionRace::Endpoint &endpoint, sockaddr_storage &storage, socklen_t &length)
{
    // Zeroing leaves fields not set below, such as flow info, at 0.
    std::memset(&storage, 0, sizeof storage);
    const QHostAddress &address = endpoint.address;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto *v4 = reinterpret_cast<sockaddr_in *>(&storage);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(endpoint.port);
        v4->sin_addr.s_addr = htonl(address.toIPv4Address());
        length = sizeof *v4;
        return true;
    }
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto *v6 = reinterpret_cast<sockaddr_in6 *>(&storage);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(endpoint.port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&v6->sin6_addr, bytes.c, sizeof bytes.c);
        const QString scope = address.scopeId();
        if (!scope.isEmpty()) {
            bool numeric = false;
            const uint index = scope.toUInt(&numeric);
            // A numeric scope is used as the interface index; a name is looked up, and
            // if_nametoindex yields 0 for an unknown one.
            v6->sin6_scope_id = numeric ? index : ::if_nametoindex(scope.toLatin1().constData());
        }
        length = sizeof *v6;
        return true;
    }
    return false;
}

// Qt keeps a socket's abort() in force until its next connectToHost():
// setSocketDescriptor() leaves it, and a later disconnectFromHost() then
// drops the bytes not yet sent instead of sending them first. A
// connectToHost() that a proxy without tunnelling refuses, before any lookup
// or packet, clears it; its refusal is silenced and the adoption that
// follows clears the error.
void clearEarlierAbort(QAbstractSocket &socket)
{
    if (socket.state() != QAbstractSocket::UnconnectedState)
        return;
    // The socket's own proxy is restored once the refused connect has reset it.
    const QNetworkProxy proxy = socket.proxy();
    socket.setProxy(QNetworkProxy(QNetworkProxy::FtpCachingProxy));
    {
        const QSignalBlocker quiet(socket);
        socket.connectToHost(QHostAddress(QHostAddress::LocalHost), 0);
    }
    socket.setProxy(proxy);
}

} // namespace

ConnectionRace::ConnectionRace(QObject *parent)
    : QObject(parent)
    , m_delay(new QTimer(this))
{
    // Single-shot: each successfully opened attempt restarts it, so attempts start at most once
    // per delay unless one fails first.
    m_delay->setSingleShot(true);
    m_delay->setTimerType(Qt::PreciseTimer);
    m_delay->setInterval(attemptDelay);
    connect(m_delay, &QTimer::timeout, this, &ConnectionRace::startNext);
}

ConnectionRace::~ConnectionRace()
{
    // Also closes a won descriptor that was never handed over.
    cancel();
}

ConnectionRace::Endpoints ConnectionRace::endpointsOf(const QList<QHostAddress> &addresses, quint16 port)
{
    Endpoints endpoints;
    endpoints.reserve(addresses.size());
    for (const QHostAddress &address : addresses)
        endpoints.append(Endpoint{address, port});
    return endpoints;
}

ConnectionRace::Endpoints ConnectionRace::interleaved(const Endpoints &endpoints)
{
    if (endpoints.isEmpty())
        return {};
    // The first endpoint's family leads, and the families alternate: [v6a, v6b, v4a] gives v6a,
    // v4a, v6b.
    const auto first = endpoints.constFirst().address.protocol();
    Endpoints preferred;
    Endpoints other;
    for (const Endpoint &endpoint : endpoints)
        (endpoint.address.protocol() == first ? preferred : other).append(endpoint);
    Endpoints order;
    order.reserve(endpoints.size());
    for (qsizetype i = 0; i < preferred.size() || i < other.size(); ++i) {
        if (i < preferred.size())
            order.append(preferred.at(i));
        if (i < other.size())
            order.append(other.at(i));
    }
    return order;
}

void ConnectionRace::start(const Endpoints &endpoints)
{
    // A race starts once; later calls are ignored when assertions are off.
    Q_ASSERT(m_state == State::Idle);
    if (m_state != State::Idle)
        return;
    m_state = State::Racing;
    m_waiting = interleaved(endpoints);
    startNext();
}

void ConnectionRace::end(QPointer<ConnectionRace> &race)
{
    ConnectionRace *const ending = race;
    if (!ending)
        return;
    // The caller's pointer is nulled before cancelling, and deletion is deferred so that end can
    // be called from a handler of this race's own signals.
    race = nullptr;
    ending->cancel();
    ending->deleteLater();
}

void ConnectionRace::cancel()
{
    m_state = State::Ended;
    m_delay->stop();
    m_waiting.clear();
    closeAll();
    // A winner not yet handed over is closed here.
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
        m_descriptor = -1;
    }
}

bool ConnectionRace::handOverTo(QAbstractSocket &socket)
{
    // Yields -1 before a win or after an earlier hand-over, so only the first call can succeed.
    const int descriptor = takeDescriptor();
    return descriptor >= 0 && adopt(socket, descriptor);
}

int ConnectionRace::takeDescriptor()
{
    return std::exchange(m_descriptor, -1);
}

bool ConnectionRace::adopt(QAbstractSocket &socket, int descriptor)
{
    clearEarlierAbort(socket);
    // On refusal the descriptor is closed here; it is neither returned to the race nor left open.
    if (socket.setSocketDescriptor(descriptor))
        return true;
    ::close(descriptor);
    return false;
}

void ConnectionRace::setAttemptDelay(std::chrono::milliseconds delay)
{
    m_delay->setInterval(delay);
}

void ConnectionRace::setRoutesForTesting(const QHash<QHostAddress, quint16> &routes)
{
    testRoutes() = routes;
}

QHash<QHostAddress, quint16> ConnectionRace::routesForTesting()
{
    return testRoutes();
}

void ConnectionRace::startNext()
{
    if (m_state != State::Racing)
        return;
    // Addresses that fail at once (no route, no such family here) hand over
    // to the next without waiting.
    while (!m_waiting.isEmpty() && attemptsInFlight() < maxAttemptsInFlight) {
        // After one successful open the loop stops, and the next attempt waits for the delay or
        // for a failure.
        if (open(m_waiting.takeFirst())) {
            m_delay->start();
            return;
        }
    }
    // Also reached with the cap full; it does nothing while anything still waits or runs.
    failWhenNothingLeft();
}

bool ConnectionRace::open(const Endpoint &endpoint)
{
    ++m_started;
    Endpoint target = endpoint;
    // The recorded endpoint stays the requested one, so m_winner names the original address even
    // when redirected.
    const auto route = testRoutes().constFind(endpoint.address);
    if (route != testRoutes().cend())
        target = Endpoint{QHostAddress(QHostAddress::LocalHost), *route};
    sockaddr_storage address;
    socklen_t length = 0;
    if (!toSockaddr(target, address, length)) {
        noteFailure(EAFNOSUPPORT);
        return false;
    }
    // SOCK_NONBLOCK makes connect return EINPROGRESS instead of blocking the event loop.
    const int descriptor = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (descriptor < 0) {
        noteFailure(errno);
        return false;
    }
    // A non-blocking connect interrupted by a signal goes on by itself.
    if (::connect(descriptor, reinterpret_cast<const sockaddr *>(&address), length) != 0 && errno != EINPROGRESS
        && errno != EINTR) {
        noteFailure(errno);
        ::close(descriptor);
        return false;
    }
    // The descriptor becomes writable when the connect finishes, whether it succeeded or failed.
    auto *notifier = new QSocketNotifier(descriptor, QSocketNotifier::Write, this);
    connect(notifier, &QSocketNotifier::activated, this,
            [this](QSocketDescriptor socket) { attemptReady(static_cast<int>(qintptr(socket))); });
    m_inFlight.append(Attempt{endpoint, descriptor, notifier});
    return true;
}

void ConnectionRace::attemptReady(int descriptor)
{
    qsizetype index = 0;
    while (index < m_inFlight.size() && m_inFlight.at(index).descriptor != descriptor)
        ++index;
    // An unknown descriptor, or a notifier firing after the race left Racing, is ignored.
    if (index == m_inFlight.size() || m_state != State::Racing)
        return;
    int error = 0;
    socklen_t length = sizeof error;
    // SO_ERROR carries the result of the finished connect; if the query itself fails, its errno
    // stands in.
    if (::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    if (error == 0) {
        sockaddr_storage peer;
        socklen_t peerLength = sizeof peer;
        // getpeername confirms that a peer is connected before the attempt is declared the winner.
        if (::getpeername(descriptor, reinterpret_cast<sockaddr *>(&peer), &peerLength) == 0) {
            win(index);
            return;
        }
        if (errno == ENOTCONN)
            return; // not yet: the notifier fires again when it is
        error = errno;
    }
    attemptFailed(index, error);
}

void ConnectionRace::win(qsizetype index)
{
    // The winner leaves m_inFlight before closeAll, so its descriptor stays open for hand-over.
    Attempt winner = m_inFlight.takeAt(index);
    winner.notifier->setEnabled(false);
    winner.notifier->deleteLater();
    m_descriptor = winner.descriptor;
    m_winner = winner.endpoint;
    m_state = State::Won;
    m_delay->stop();
    m_waiting.clear();
    closeAll();
    emit connected();
}

void ConnectionRace::attemptFailed(qsizetype index, int error)
{
    noteFailure(error);
    Attempt failed = m_inFlight.takeAt(index);
    close(failed);
    // A failure opens the next endpoint at once, without waiting for the delay.
    startNext();
}

void ConnectionRace::noteFailure(int error)
{
    m_error = socketError(error);
    // Refusal is sticky: if one attempt was refused and a later one timed out, the race still
    // reports ConnectionRefusedError.
    m_refused = m_refused || m_error == QAbstractSocket::ConnectionRefusedError;
}

void ConnectionRace::failWhenNothingLeft()
{
    if (!m_waiting.isEmpty() || !m_inFlight.isEmpty())
        return;
    m_state = State::Failed;
    m_delay->stop();
    if (m_refused)
        m_error = QAbstractSocket::ConnectionRefusedError;
    // Never from within start(): its caller may not be ready for the answer.
    QMetaObject::invokeMethod(this, &ConnectionRace::reportFailure, Qt::QueuedConnection);
}

void ConnectionRace::reportFailure()
{
    // A cancel between queuing and delivery sets Ended, so failed is then not emitted.
    if (m_state != State::Failed)
        return;
    m_state = State::Ended;
    emit failed(m_error);
}

void ConnectionRace::close(Attempt &attempt)
{
    // The notifier lets go of the descriptor before it is closed; it may be
    // the one whose signal is being handled.
    attempt.notifier->setEnabled(false);
    // Deferred deletion avoids destroying the notifier inside its own activated signal.
    attempt.notifier->deleteLater();
    ::close(attempt.descriptor);
    // Marks the attempt closed so its descriptor number is not used again.
    attempt.descriptor = -1;
}

void ConnectionRace::closeAll()
{
    for (Attempt &attempt : m_inFlight)
        close(attempt);
    m_inFlight.clear();
}
