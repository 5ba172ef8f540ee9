#pragma once

#include <QtGlobal>

// Asks a local test server for path on a connection of its own and waits
// (a bound for a hang) until the whole answer is in and the server has
// closed. False when it never comes.
//
// A test uses it as an anchor: bytes that had reached this process's other
// sockets before the request went out have been handled once it returns,
// because each turn of the event loop takes every socket that is ready and
// the exchange needs several turns. So "nothing came of those bytes" can be
// checked afterwards instead of after a pause.
bool roundTrip(quint16 port, const char *path = "/anchor");
