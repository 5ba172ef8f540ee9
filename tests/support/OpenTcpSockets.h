#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QtGlobal>

// The TCP sockets the system lists in /proc, for tests that check what a
// process leaves open.
struct TcpSocketEntry
{
    // "address:port" in the kernel's hexadecimal form.
    QByteArray local;
    QByteArray remote;
    bool listening = false;
};

// Every TCP socket of the machine, IPv4 and IPv6, by inode.
QHash<quint64, TcpSocketEntry> tcpSocketsOfTheMachine();
// The inodes of the sockets of any kind this process holds open.
QSet<quint64> socketInodesOfThisProcess();

// The TCP sockets this process holds open to a port on any address: those
// connecting or connected to it, not a listener on it.
int openTcpSocketsTo(quint16 port);
