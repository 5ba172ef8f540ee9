#pragma once

#include <QtGlobal>

// The TCP sockets this process holds open to a port on any address: those
// connecting or connected to it, not a listener on it.
int openTcpSocketsTo(quint16 port);
