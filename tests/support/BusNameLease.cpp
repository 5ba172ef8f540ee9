/*
 * Queues for a well-known bus name without taking it from another owner, then waits up to
 * timeoutMs until the bus reports this connection's unique name as the owner; the destructor gives
 * the name up either way.
 */
#include "support/BusNameLease.h"

#include <QDBusConnectionInterface>
#include <QTest>

BusNameLease::BusNameLease(const QDBusConnection &connection, const QString &name, int timeoutMs)
    : m_connection(connection)
    , m_name(name)
{
    QDBusConnectionInterface *bus = m_connection.interface();
    // Without a connection or its interface the lease is never held.
    if (!m_connection.isConnected() || !bus)
        return;
    const auto asked = bus->registerService(m_name, QDBusConnectionInterface::QueueService,
                                            QDBusConnectionInterface::DontAllowReplacement);
    if (!asked.isValid())
        return;
    m_held = QTest::qWaitFor([&] { return bus->serviceOwner(m_name).value() == m_connection.baseService(); },
                             timeoutMs);
}

BusNameLease::~BusNameLease()
{
    // Also leaves the queue when the wait timed out.
    if (QDBusConnectionInterface *bus = m_connection.interface())
        bus->unregisterService(m_name);
}
