/*
 * Uses a named session-bus connection of its own so its exported object and the service name stay
 * apart from the program's default connection. The constructor exports the slots, then takes the
 * well-known name through a BusNameLease, and isRegistered reports whether the lease is held. The
 * destructor undoes these steps in reverse: lease, object, then connection.
 */
#include "support/FakeNotificationService.h"

#include <QTest>

namespace {
const QString connectionName = QStringLiteral("tarnwick-fake-notifications");
const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

FakeNotificationService::FakeNotificationService()
    : m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
{
    // On either failure m_registered stays false and no lease is taken.
    if (!m_connection.isConnected()
        || !m_connection.registerObject(objectPath, this, QDBusConnection::ExportAllSlots))
        return;
    m_lease.emplace(m_connection, serviceName);
    m_registered = m_lease->isHeld();
}

FakeNotificationService::~FakeNotificationService()
{
    m_lease.reset();
    m_connection.unregisterObject(objectPath);
    QDBusConnection::disconnectFromBus(connectionName);
}

bool FakeNotificationService::waitForCalls(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_calls.size() >= count; }, timeoutMs);
}

uint FakeNotificationService::Notify(const QString &appName, uint, const QString &,
                                     const QString &summary, const QString &body,
                                     const QStringList &, const QVariantMap &hints, int)
{
    m_calls.append({appName, summary, body, hints.value(QStringLiteral("sound-name")).toString(), hints});
    // Returned ids rise from 1 with each recorded call, and start over at 1 after clear.
    return uint(m_calls.size());
}

QStringList FakeNotificationService::GetCapabilities()
{
    return m_capabilities;
}
