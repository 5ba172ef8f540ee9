#pragma once

#include "platform/Notifier.h"

#include <QDBusConnection>

// Notifications through org.freedesktop.Notifications.Notify on the session
// bus. The call is sent without waiting for the answer; without a bus or a
// notification service nothing is shown and nothing is reported.
class DBusNotifier : public Notifier
{
public:
    explicit DBusNotifier(const QDBusConnection &bus = QDBusConnection::sessionBus());

    void post(const QString &subtitle, const QString &informativeText,
              const QString &soundName) override;

    static inline const QString service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString path = QStringLiteral("/org/freedesktop/Notifications");

private:
    QDBusConnection m_bus;
};
