#pragma once

#include "support/BusNameLease.h"
#include "support/HangBound.h"

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// Stands in for the desktop's notification server: registers
// org.freedesktop.Notifications on the session bus (the private one that
// scripts/test.sh starts with dbus-run-session) over a connection of its own,
// and records every Notify call.
//
//   FakeNotificationService service;
//   ASSERT_TRUE(service.isRegistered());
//   DBusNotifier().post("KiwiSDR Not Responding", "kiwi:8073", "Frog");
//   ASSERT_TRUE(service.waitForCalls(1));
//   EXPECT_EQ(service.calls()[0].summary, "KiwiSDR Not Responding");
//
// Test programs running side by side take turns for the bus name.
class FakeNotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call
    {
        QString appName;
        QString summary;
        QString body;
        QString soundName; // the "sound-name" hint, empty when not given
        QVariantMap hints;
    };

    FakeNotificationService();
    ~FakeNotificationService() override;

    bool isRegistered() const { return m_registered; }
    const QList<Call> &calls() const { return m_calls; }
    void clear() { m_calls.clear(); }
    // What GetCapabilities answers (default: "body", "sound"; no markup).
    void setCapabilities(const QStringList &capabilities) { m_capabilities = capabilities; }
    // Runs the event loop until at least count calls have arrived.
    bool waitForCalls(int count, int timeoutMs = hangBoundMs);

public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon,
                const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &hints, int expireTimeout);
    QStringList GetCapabilities();

private:
    QDBusConnection m_connection;
    std::optional<BusNameLease> m_lease;
    QList<Call> m_calls;
    QStringList m_capabilities{QStringLiteral("body"), QStringLiteral("sound")};
    bool m_registered = false;
};
