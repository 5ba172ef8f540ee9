#pragma once

#include <QtGlobal>

#include <vector>

// An address whose path drops packets, on 127.0.0.1: a listener that never
// accepts, its accept queue filled first, so that the system drops the
// handshake of every further connection to it and the connection hangs
// until the system gives up, minutes on. Made ready only once a further
// connection was seen to hang (its handshake sent again unanswered).
class BlackHoleListener
{
public:
    BlackHoleListener();
    ~BlackHoleListener();
    BlackHoleListener(const BlackHoleListener &) = delete;
    BlackHoleListener &operator=(const BlackHoleListener &) = delete;

    bool isReady() const { return m_ready; }
    quint16 port() const { return m_port; }
    // Its own connections to itself: the fillers and the probe.
    int ownConnections() const { return static_cast<int>(m_clients.size()); }

private:
    bool fill();
    bool probeHangs();

    int m_listener = -1;
    quint16 m_port = 0;
    std::vector<int> m_clients;
    bool m_ready = false;
};
