/*
 * Turns SIGTERM and SIGINT into an event-loop quit. The signal handler only writes one byte into
 * one end of a socket pair. A QSocketNotifier on the other end drains those bytes, emits
 * quitRequested, and calls QCoreApplication::quit().
 */
#include "platform/QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler may only write to a descriptor; the event loop reads it.
int wakeFds[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(wakeFds[0], &byte, 1);
}

void setHandler(int signal, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls that the signal interrupts resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

} // namespace

QuitSignals::QuitSignals(QObject *parent)
    : QObject(parent)
{
    // Only one instance installs the handlers at a time: when wakeFds is already in use, this one
    // stays uninstalled and isInstalled() returns false.
    if (wakeFds[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, wakeFds) != 0)
        return;
    m_notifier = new QSocketNotifier(wakeFds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        // The bytes are drained so the notifier does not fire again; several signals in a row lead
        // to a single quit.
        [[maybe_unused]] const auto read = ::read(wakeFds[1], buffer, sizeof buffer);
        emit quitRequested();
        QCoreApplication::quit();
    });
    setHandler(SIGTERM, onSignal);
    setHandler(SIGINT, onSignal);
}

QuitSignals::~QuitSignals()
{
    if (!m_notifier)
        return;
    // The default handlers are restored before the descriptors close, so a late signal never
    // writes to a closed descriptor.
    setHandler(SIGTERM, SIG_DFL);
    setHandler(SIGINT, SIG_DFL);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(wakeFds[0]);
    ::close(wakeFds[1]);
    // Reset to -1 so that a later instance can install the handlers again.
    wakeFds[0] = wakeFds[1] = -1;
}
