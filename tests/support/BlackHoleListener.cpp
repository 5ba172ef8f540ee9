/*
 * A loopback listener that never accepts, with an accept queue of length zero: the constructor
 * binds it to a port the system picks, fill() then connects non-blocking clients until TCP_INFO
 * shows the queue past its bound, and probeHangs() opens one more connection and waits to see its
 * handshake resent while still unanswered. m_ready is set only when both steps succeed, in that
 * order, since the probe can only hang once the queue is full. Every filler and the probe go into
 * m_clients, and the destructor closes them before the listener.
 */
#include "support/BlackHoleListener.h"

#include "support/HangBound.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Fillers a queue of length zero takes before it is full: one, and a few
// more for a system that rounds the length up.
constexpr int maxFillers = 8;

// A failed query is not reported; the zero-initialised struct is returned, so every field reads 0.
tcp_info infoOf(int descriptor)
{
    tcp_info info = {};
    socklen_t length = sizeof info;
    ::getsockopt(descriptor, IPPROTO_TCP, TCP_INFO, &info, &length);
    return info;
}

} // namespace

BlackHoleListener::BlackHoleListener()
{
    // The port is left at zero so the system picks a free one, read back by getsockname.
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Any failed step returns with m_port still 0 and m_ready false.
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0
        || ::listen(m_listener, 0) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_ready = fill() && probeHangs();
}

BlackHoleListener::~BlackHoleListener()
{
    for (const int client : m_clients)
        ::close(client);
    if (m_listener >= 0)
        ::close(m_listener);
}

bool BlackHoleListener::fill()
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(m_port);
    // A listener reports its queue's length as unacked, its bound as sacked.
    const auto full = [this] {
        const tcp_info info = infoOf(m_listener);
        return info.tcpi_unacked > info.tcpi_sacked;
    };
    while (!full()) {
        // Gives up after maxFillers connections, for a system whose bound is never passed.
        if (static_cast<int>(m_clients.size()) >= maxFillers)
            return false;
        const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (client < 0)
            return false;
        m_clients.push_back(client);
        ::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address);
        const unsigned queued = infoOf(m_listener).tcpi_unacked;
        // Waits for the queue to grow past its count before this connect, or to be full, so each
        // filler is counted before the next is opened.
        if (!eventually([&] { return infoOf(m_listener).tcpi_unacked > queued || full(); }))
            return false;
    }
    return true;
}

bool BlackHoleListener::probeHangs()
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(m_port);
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    // Kept with the fillers so the destructor closes it too.
    m_clients.push_back(probe);
    ::connect(probe, reinterpret_cast<sockaddr *>(&address), sizeof address);
    // Its handshake sent a second time, still unanswered: it hangs.
    const bool resent = eventually([&] {
        const tcp_info info = infoOf(probe);
        // Stops waiting once the probe leaves SYN_SENT (it connected or failed) or its handshake
        // was resent.
        return info.tcpi_state != TCP_SYN_SENT || info.tcpi_retransmits > 0;
    });
    // A probe that got through is no black hole, so a resend alone is not enough: it must still be
    // in SYN_SENT.
    return resent && infoOf(probe).tcpi_state == TCP_SYN_SENT;
}
