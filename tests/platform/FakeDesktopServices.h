#pragma once

#include "support/BusNameLease.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QStringList>

#include <optional>

// Fake logind and file manager for the platform tests, each on a session-bus
// connection of its own.
class FakeLogind : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    FakeLogind();
    ~FakeLogind() override;
    bool isRegistered() const { return m_registered; }

    QStringList lastArguments;
    int readEnd = -1; // closed by the program's side when it lets go of the lock

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why,
                                    const QString &mode);

private:
    QDBusConnection m_connection;
    std::optional<BusNameLease> m_lease;
    bool m_registered = false;
};

class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    FakeFileManager();
    ~FakeFileManager() override;
    bool isRegistered() const { return m_registered; }

    QList<QStringList> shown;

public slots:
    void ShowItems(const QStringList &uris, const QString &startupId);

private:
    QDBusConnection m_connection;
    std::optional<BusNameLease> m_lease;
    bool m_registered = false;
};
