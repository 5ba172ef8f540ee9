#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QTcpSocket;

// Holds back the rest of slow links' replies until the test lets it go, so a
// test decides when the rest comes instead of racing a timer. It also counts
// the links it held that have ended: the server's side closes only once the
// client has closed its own (after reading the rest, or having given the
// request up), so a test can wait until whatever the server sent has reached
// the client or been thrown away with its connection.
class SlowLinkGate : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Lets every held reply go, and every later one as it comes.
    void open();
    // Lets the replies held now go; later ones wait for the next release.
    void release();
    // Lets the replies held now go and waits, handling no events, until the
    // client's side of each link has received them: they wait there, on a
    // connection still open, for the program's next turn. A reply that is
    // late for the program comes this way just before the program moves on.
    // False when a link had been closed by the client first, or (a bound
    // for a hang) the bytes never arrived.
    [[nodiscard]] bool releaseIntoOpenLinks();
    bool isOpen() const { return m_open; }

    // Replies that came to the gate, and how many of their links have ended.
    int held() const { return m_held; }
    int ended() const { return m_ended; }
    // Something was held, and every link held has ended.
    bool allEnded() const { return m_held > 0 && m_ended == m_held; }

    // For SlowLink: runs sendRest once the gate lets the reply on link go.
    void hold(QTcpSocket *link, std::function<void()> sendRest);

private:
    struct Waiting
    {
        QPointer<QTcpSocket> link;
        std::function<void()> sendRest;
    };

    bool m_open = false;
    int m_held = 0;
    int m_ended = 0;
    std::vector<Waiting> m_waiting;
};
