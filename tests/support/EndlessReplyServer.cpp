/*
 * Floods each client of a loopback listener with a reply that never ends. start binds and starts
 * the accept thread, and acceptLoop gives each accepted socket a thread of its own running serve.
 * serve reads the request head, then sends the stream's start and its repeated block over and over
 * until the client goes or the server stops. Every wait is a poll of at most 50 ms that rechecks
 * the shared stop flag, so the destructor's joins return soon after it sets that flag. The
 * counters are atomics shared by all threads.
 */
#include "support/EndlessReplyServer.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int pollMs = 50;

// Waits for the events on fd; false when the server is stopping.
bool waitFor(int fd, short events, const std::atomic<bool> &stop)
{
    // Polls in 50 ms slices so the stop flag is rechecked at least that often. EINTR polls again,
    // and any other poll error gives up as if stopping.
    while (!stop.load()) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, pollMs);
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
    return false;
}

// Lifts most to value unless it already holds as much. A failed compare_exchange reloads seen, so
// the loop ends once another thread has stored a value at least as large.
void raiseTo(std::atomic<qint64> &most, qint64 value)
{
    qint64 seen = most.load();
    while (value > seen && !most.compare_exchange_weak(seen, value)) {
    }
}

// The reply's start and what follows it again and again.
struct Flood
{
    QByteArray start;
    QByteArray repeated;
};

// InterimHeads repeats the 25-byte head 2621 times per 65525-byte block, with no final head ever
// sent. Otherwise each 6-byte chunk "1\r\nx\r\n" carries one body byte, 10922 chunks per
// 65532-byte block, and no zero-size last chunk is ever sent.
Flood floodOf(EndlessReplyServer::Stream stream)
{
    if (stream == EndlessReplyServer::Stream::InterimHeads) {
        const QByteArray head = "HTTP/1.1 100 Continue\r\n\r\n";
        return {head, head.repeated(64 * 1024 / head.size())};
    }
    return {"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n",
            QByteArray("1\r\nx\r\n").repeated(64 * 1024 / 6)};
}

} // namespace

EndlessReplyServer::EndlessReplyServer(Stream stream)
    : m_stream(stream)
{
}

EndlessReplyServer::~EndlessReplyServer()
{
    // Set first so every poll in the acceptor and serving threads sees it within 50 ms and the
    // joins below end.
    m_stop = true;
    if (m_acceptor.joinable())
        m_acceptor.join();
    // The acceptor is joined by now, so nothing appends to m_servers any more.
    for (std::thread &server : m_servers)
        server.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

bool EndlessReplyServer::start(quint16 port)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return false;
    // A fixed port is taken again at once after an earlier run, as Qt's servers do.
    const int reuse = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    // On failure the socket stays in m_listener for the destructor to close. getsockname reads
    // back the port the kernel chose when port was 0.
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(m_listener, 16) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return false;
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
    return true;
}

void EndlessReplyServer::acceptLoop()
{
    while (waitFor(m_listener, POLLIN, m_stop)) {
        // A failed accept is skipped and the loop polls again.
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        ++m_connections;
        const std::lock_guard lock(m_mutex);
        m_servers.emplace_back([this, fd] {
            serve(fd);
            ::close(fd);
            // Counted once serve returns for any reason: the client closed, a socket error, or the
            // stop flag.
            ++m_connectionsEnded;
        });
    }
}

void EndlessReplyServer::serve(int fd)
{
    // The request head, then the flood.
    QByteArray request;
    char buffer[4096];
    // Reads until the blank line that ends the head. Any bytes after it in the buffer are ignored.
    while (!request.contains("\r\n\r\n")) {
        if (!waitFor(fd, POLLIN, m_stop))
            return;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        // 0 means the client closed before finishing its head. EAGAIN after a ready poll just
        // polls again.
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
            return;
        if (got > 0)
            request.append(buffer, got);
    }
    const Flood flood = floodOf(m_stream);
    QByteArray next = flood.start;
    qsizetype sent = 0;
    qint64 sentHere = 0;
    // A partial send keeps its place in sent. For example, a 65532-byte block sent as 40000 then
    // 25532 bytes ends with sent at 65532, which swaps in the repeated block and resets sent to 0.
    while (waitFor(fd, POLLOUT, m_stop)) {
        const ssize_t n = ::send(fd, next.constData() + sent, size_t(next.size() - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return; // the client has gone
        }
        m_bytesSent += n;
        sentHere += n;
        // sentHere counts this connection only, so m_mostSent ends as the largest
        // single-connection total.
        raiseTo(m_mostSent, sentHere);
        sent += n;
        if (sent == next.size()) {
            next = flood.repeated;
            sent = 0;
        }
    }
}
