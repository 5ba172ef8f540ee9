#pragma once

#include <QtGlobal>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// A hostile receiver on 127.0.0.1: every request is answered with a reply
// that never ends, as fast as the client takes it: a chunked body of 1-byte
// chunks, or "HTTP/1.1 100 Continue" heads one after the other. It runs on
// threads of its own, so the flood does not wait for the event loop of the
// program it floods.
class EndlessReplyServer
{
public:
    enum class Stream { OneByteChunks, InterimHeads };

    explicit EndlessReplyServer(Stream stream = Stream::OneByteChunks);
    ~EndlessReplyServer();
    EndlessReplyServer(const EndlessReplyServer &) = delete;
    EndlessReplyServer &operator=(const EndlessReplyServer &) = delete;

    // Listens on the port, 0 for a free one.
    bool start(quint16 port = 0);
    quint16 port() const { return m_port; }
    int connections() const { return m_connections.load(); }
    // Connections the client has closed (or that failed).
    int connectionsEnded() const { return m_connectionsEnded.load(); }
    qint64 bytesSent() const { return m_bytesSent.load(); }
    // The most sent on any one connection.
    qint64 mostSentOnAConnection() const { return m_mostSent.load(); }

private:
    void acceptLoop();
    void serve(int fd);

    const Stream m_stream;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::atomic<int> m_connectionsEnded{0};
    std::atomic<qint64> m_bytesSent{0};
    std::atomic<qint64> m_mostSent{0};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<std::thread> m_servers;
};
