#pragma once

#include "mainwindow/CanvasTypes.h"

// The /users socket of one receiver slot.
class MyHTTPSocket : public HttpSocket
{
public:
    using HttpSocket::HttpSocket;

    // The receiver slot whose replies this socket carries.
    qint64 KiwiNumber = 0;
};
