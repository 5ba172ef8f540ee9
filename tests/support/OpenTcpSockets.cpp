/*
 * Counts the sockets this process holds open to a port by joining two views in /proc: the
 * machine's TCP tables, keyed by socket inode, and the socket inodes behind this process's file
 * descriptors. openTcpSocketsTo builds both and keeps the inodes found in the tables that are not
 * listening and whose remote end is the port.
 */
#include "support/OpenTcpSockets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QHash<quint64, TcpSocketEntry> tcpSocketsOfTheMachine()
{
    QHash<quint64, TcpSocketEntry> sockets;
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine(); // the heading
        while (!file.atEnd()) {
            const QList<QByteArray> fields = file.readLine().simplified().split(' ');
            if (fields.size() < 10)
                continue;
            // Fields after simplifying: 1 local, 2 remote, 3 state, 9 inode; state 0A is the
            // kernel's listen state.
            sockets.insert(fields.at(9).toULongLong(), TcpSocketEntry{fields.at(1), fields.at(2), fields.at(3) == "0A"});
        }
    }
    return sockets;
}

QSet<quint64> socketInodesOfThisProcess()
{
    QSet<quint64> inodes;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFileInfo(fds.filePath(fd)).symLinkTarget();
        const qsizetype open = target.indexOf(QLatin1String("socket:["));
        // A descriptor's link reads "socket:[inode]": skipping the 8 characters of "socket:[" and
        // chopping the closing bracket leaves the number.
        if (open >= 0)
            inodes.insert(target.mid(open + 8).chopped(1).toULongLong());
    }
    return inodes;
}

int openTcpSocketsTo(quint16 port)
{
    // The kernel writes the port as four uppercase hex digits, so 443 becomes "1bb", then "1BB",
    // then ":01BB".
    const QByteArray remotePort = ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    const QHash<quint64, TcpSocketEntry> tcp = tcpSocketsOfTheMachine();
    int count = 0;
    for (const quint64 inode : socketInodesOfThisProcess()) {
        const auto entry = tcp.constFind(inode);
        if (entry != tcp.cend() && !entry->listening && entry->remote.endsWith(remotePort))
            ++count;
    }
    return count;
}
