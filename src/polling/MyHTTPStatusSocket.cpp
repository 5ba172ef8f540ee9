#include "polling/MyHTTPStatusSocket.h"

#include "mainwindow/Window1.h"
#include "polling/StatusPage.h"

MyHTTPStatusSocket::MyHTTPStatusSocket(QObject *parent)
    : QObject(parent)
{
}

void MyHTTPStatusSocket::Get(const QString &url)
{
    Q_UNUSED(url);
}

void MyHTTPStatusSocket::Event_Connected()
{
}

void MyHTTPStatusSocket::Event_PageReceived(const QString &content)
{
    Window1 &window = window1();
    if (KiwiNumber < 0 || KiwiNumber >= window.KiwiSDR.size())
        return;
    StatusPage::apply(content, window.KiwiSDR[KiwiNumber]);
}

void MyHTTPStatusSocket::Event_Error(qint64 code)
{
    window1().AppendDebugLine(QStringLiteral("Error %1 kiwi: %2").arg(code).arg(KiwiNumber));
}
