#pragma once

#include <QDBusConnection>
#include <QString>

// Owns a well-known name on the session bus for as long as it lives.
//
// Every test program shares the one private bus that scripts/test.sh starts,
// and CTest runs them in parallel, so two fakes may want the same name at
// once. The lease queues for the name and waits its turn instead of failing;
// releasing it hands the name to the next test in the queue.
class BusNameLease
{
public:
    BusNameLease(const QDBusConnection &connection, const QString &name, int timeoutMs = 120000);
    ~BusNameLease();
    BusNameLease(const BusNameLease &) = delete;
    BusNameLease &operator=(const BusNameLease &) = delete;

    bool isHeld() const { return m_held; }

private:
    QDBusConnection m_connection;
    QString m_name;
    bool m_held = false;
};
