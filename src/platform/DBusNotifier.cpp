#include "platform/DBusNotifier.h"

#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

DBusNotifier::DBusNotifier(const QDBusConnection &bus)
    : m_bus(bus)
{
}

void DBusNotifier::post(const QString &subtitle, const QString &informativeText,
                        const QString &soundName)
{
    if (!m_bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Notify"));
    QVariantMap hints;
    if (!soundName.isEmpty())
        hints.insert(QStringLiteral("sound-name"), soundName);
    call << QStringLiteral("Tarnwick") // app_name
         << uint(0)                    // replaces_id: always a new notification
         << QString()                  // app_icon
         << subtitle << informativeText
         << QStringList()              // actions
         << hints
         << int(-1);                   // expire_timeout: the server's default
    m_bus.call(call, QDBus::NoBlock);
}
