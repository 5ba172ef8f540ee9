/*
 * Stands up fake logind and file-manager services. Each exports its slots on a session-bus
 * connection of its own and claims its well-known name through a BusNameLease, and tests read what
 * the slots recorded through public fields.
 */
#include "FakeDesktopServices.h"

#include <unistd.h>

namespace {
const QString logindConnection = QStringLiteral("tarnwick-fake-logind");
const QString fileManagerConnection = QStringLiteral("tarnwick-fake-filemanager");
} // namespace

FakeLogind::FakeLogind()
    : m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, logindConnection))
{
    // The object is exported before the name is claimed, so a caller that finds the name finds the
    // path served; if either step fails, m_registered stays false.
    if (!m_connection.registerObject(QStringLiteral("/org/freedesktop/login1"), this,
                                     QDBusConnection::ExportAllSlots))
        return;
    m_lease.emplace(m_connection, QStringLiteral("org.freedesktop.login1"));
    m_registered = m_lease->isHeld();
}

FakeLogind::~FakeLogind()
{
    if (readEnd >= 0)
        ::close(readEnd);
    // The name is let go while its connection is still open, and only then is the connection
    // dropped.
    m_lease.reset();
    QDBusConnection::disconnectFromBus(logindConnection);
}

QDBusUnixFileDescriptor FakeLogind::Inhibit(const QString &what, const QString &who, const QString &why,
                                            const QString &mode)
{
    lastArguments = {what, who, why, mode};
    int ends[2];
    if (::pipe(ends) != 0)
        return {};
    readEnd = ends[0];
    // Once the descriptor holds its own copy, the local write end is closed, so end of file on
    // readEnd means the program's side has let go.
    QDBusUnixFileDescriptor lock(ends[1]); // takes a copy
    ::close(ends[1]);
    return lock;
}

FakeFileManager::FakeFileManager()
    : m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, fileManagerConnection))
{
    if (!m_connection.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), this,
                                     QDBusConnection::ExportAllSlots))
        return;
    m_lease.emplace(m_connection, QStringLiteral("org.freedesktop.FileManager1"));
    m_registered = m_lease->isHeld();
}

FakeFileManager::~FakeFileManager()
{
    m_lease.reset();
    QDBusConnection::disconnectFromBus(fileManagerConnection);
}

void FakeFileManager::ShowItems(const QStringList &uris, const QString &)
{
    shown.append(uris);
}
