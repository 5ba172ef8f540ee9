#pragma once

#include "platform/Notifier.h"

#include <QDBusConnection>
#include <QDBusPendingCall>

#include <optional>

// Notifications through org.freedesktop.Notifications.Notify on the session
// bus. The call is sent without waiting for the answer; without a bus or a
// notification service nothing is shown and nothing is reported.
//
// Bodies carry names receivers send. A server that advertises "body-markup"
// reads "<" and "&" as markup, so bodies are escaped for it; the
// capabilities are asked once, without waiting, when the notifier is made,
// and until they are known bodies are escaped.
class DBusNotifier : public Notifier
{
public:
    explicit DBusNotifier(const QDBusConnection &bus = QDBusConnection::sessionBus());

    void post(const QString &subtitle, const QString &informativeText,
              const QString &soundName) override;

    // Whether the server's answer about body markup has arrived.
    bool capabilitiesKnown();

    static inline const QString service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString path = QStringLiteral("/org/freedesktop/Notifications");

private:
    bool bodyIsMarkup();

    QDBusConnection m_bus;
    std::optional<QDBusPendingCall> m_capabilitiesCall;
    std::optional<bool> m_bodyMarkup;
};
