/*
 * Keeps each slow reply's remaining send until the test opens or releases the gate, and counts the
 * held sockets that end. Arrival is judged from the server's socket alone: Qt's write buffer, the
 * kernel's TCP state and the bytes still in its send queue. releaseIntoOpenLinks sends and then
 * polls that check with short sleeps, with no event loop running.
 */
#include "support/SlowLinkGate.h"

#include "support/HangBound.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <memory>

#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {

enum class Arrival { Arrived, Pending, ClosedFirst };

// Read from the server's side: the client has received everything sent on
// link when the system holds nothing of it unacknowledged; it had closed its
// side first when the link has left the states of a connection whose client
// is still there.
Arrival arrivalOn(QTcpSocket *link)
{
    if (!link || link->state() != QAbstractSocket::ConnectedState)
        return Arrival::ClosedFirst;
    // Bytes still in Qt's buffer have not reached the kernel yet; flushing pushes them on so a
    // later poll can progress.
    if (link->bytesToWrite() > 0) {
        link->flush();
        return Arrival::Pending;
    }
    const int fd = int(link->socketDescriptor());
    tcp_info info{};
    socklen_t size = sizeof info;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
        return Arrival::ClosedFirst;
    // The two FIN_WAIT states mean only the server has shut its side, as endSending does; any
    // other state means the client closed or the connection is gone.
    if (info.tcpi_state != TCP_ESTABLISHED && info.tcpi_state != TCP_FIN_WAIT1
        && info.tcpi_state != TCP_FIN_WAIT2)
        return Arrival::ClosedFirst;
    int unacknowledged = 0;
    if (::ioctl(fd, SIOCOUTQ, &unacknowledged) != 0)
        return Arrival::ClosedFirst;
    return unacknowledged == 0 ? Arrival::Arrived : Arrival::Pending;
}

} // namespace

void SlowLinkGate::open()
{
    m_open = true;
    release();
}

void SlowLinkGate::release()
{
    // m_waiting is emptied before the callbacks run, so a hold() made from inside one goes into
    // the fresh list.
    for (const Waiting &waiting : std::exchange(m_waiting, {}))
        waiting.sendRest();
}

bool SlowLinkGate::releaseIntoOpenLinks()
{
    const std::vector<Waiting> released = std::exchange(m_waiting, {});
    bool allOpen = true;
    for (const Waiting &waiting : released)
        allOpen = arrivalOn(waiting.link) != Arrival::ClosedFirst && allOpen;
    for (const Waiting &waiting : released)
        waiting.sendRest();
    // One bound covers all links together, not each link separately.
    const QDeadlineTimer bound(hangBoundMs);
    for (const Waiting &waiting : released) {
        Arrival arrival = arrivalOn(waiting.link);
        while (arrival == Arrival::Pending && !bound.hasExpired()) {
            QThread::usleep(500);
            arrival = arrivalOn(waiting.link);
        }
        allOpen = arrival == Arrival::Arrived && allOpen;
    }
    // An empty gate gives false: there was nothing to deliver.
    return allOpen && !released.empty();
}

void SlowLinkGate::hold(QTcpSocket *link, std::function<void()> sendRest)
{
    ++m_held;
    // Both disconnected and destroyed can fire for one link; the shared flag counts it only once.
    auto over = std::make_shared<bool>(false);
    const auto end = [this, over] {
        if (!std::exchange(*over, true))
            ++m_ended;
    };
    // A link that is already down is counted now, because no disconnected signal may follow.
    if (link->state() != QAbstractSocket::ConnectedState)
        end();
    connect(link, &QAbstractSocket::disconnected, this, end);
    connect(link, &QObject::destroyed, this, end);
    // Even an open gate defers the rest to a later turn, with the link as context, so the call is
    // dropped if the socket goes first.
    if (m_open)
        QTimer::singleShot(0, link, std::move(sendRest));
    else
        m_waiting.push_back({link, std::move(sendRest)});
}
