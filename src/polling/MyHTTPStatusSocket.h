#pragma once

#include "mainwindow/CanvasTypes.h"

// The /status socket of one receiver slot.
class MyHTTPStatusSocket : public HttpSocket
{
public:
    using HttpSocket::HttpSocket;

    // The receiver slot whose replies this socket carries.
    qint64 KiwiNumber = 0;
};
