#pragma once

#include <QtGlobal>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// A hostile receiver on 127.0.0.1: every request is answered with a chunked
// body of 1-byte chunks that never ends, as fast as the client takes it.
// It runs on threads of its own, so the flood does not wait for the event
// loop of the program it floods.
class EndlessChunkServer
{
public:
    EndlessChunkServer() = default;
    ~EndlessChunkServer();
    EndlessChunkServer(const EndlessChunkServer &) = delete;
    EndlessChunkServer &operator=(const EndlessChunkServer &) = delete;

    // Listens on the port, 0 for a free one.
    bool start(quint16 port = 0);
    quint16 port() const { return m_port; }
    int connections() const { return m_connections.load(); }
    qint64 bytesSent() const { return m_bytesSent.load(); }

private:
    void acceptLoop();
    void serve(int fd);

    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::atomic<qint64> m_bytesSent{0};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<std::thread> m_servers;
};
