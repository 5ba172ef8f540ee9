#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

#include <memory>

// Keeps the system from sleeping while idle for as long as the object lives:
// a logind inhibitor lock ("sleep:idle", mode "block") whose file descriptor
// is held until the object goes. The lock is asked for without waiting; with
// no system bus or no logind there is quietly no lock.
class ProcessActivity : public QObject
{
    Q_OBJECT

public:
    // reason is shown by the system as the inhibitor's "why".
    static std::shared_ptr<ProcessActivity> begin(const QString &reason,
                                                  const QDBusConnection &bus = QDBusConnection::systemBus());
    ~ProcessActivity() override;

    // True once logind has handed over the lock.
    bool isHeld() const { return m_lock.isValid(); }

signals:
    void lockChanged();

private:
    ProcessActivity() = default;

    QDBusUnixFileDescriptor m_lock;
};
