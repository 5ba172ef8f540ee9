/*
 * Asks logind over D-Bus for a "sleep:idle" inhibitor lock without waiting for the answer. begin()
 * returns an empty pointer when the bus is not connected; otherwise it returns the object, and the
 * lock arrives later through lockChanged. If the call fails the object stays, but it holds no
 * lock.
 */
#include "platform/ProcessActivity.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

std::shared_ptr<ProcessActivity> ProcessActivity::begin(const QString &reason, const QDBusConnection &bus)
{
    if (!bus.isConnected())
        return {};
    std::shared_ptr<ProcessActivity> activity(new ProcessActivity);
    const QString login = QStringLiteral("org.freedesktop.login1");
    QDBusMessage call = QDBusMessage::createMethodCall(login, QStringLiteral("/org/freedesktop/login1"),
                                                       login + QStringLiteral(".Manager"),
                                                       QStringLiteral("Inhibit"));
    // The Inhibit arguments are, in order: what is blocked, who blocks it, why, and the mode.
    call << QStringLiteral("sleep:idle") << QStringLiteral("Tarnwick") << reason << QStringLiteral("block");
    // The watcher is owned by the activity, so if the activity is released before logind answers,
    // the answer is dropped with it.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), activity.get());
    // A raw pointer is captured so that the lambda does not keep the activity alive.
    connect(watcher, &QDBusPendingCallWatcher::finished, activity.get(), [raw = activity.get()](QDBusPendingCallWatcher *w) {
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
        if (!reply.isError()) {
            raw->m_lock = reply.value();
            emit raw->lockChanged();
        }
        w->deleteLater();
    });
    return activity;
}

// The lock ends when its descriptor closes, which QDBusUnixFileDescriptor does.
ProcessActivity::~ProcessActivity() = default;
