#include "polling/MyHTTPStatusSocket.h"

#include "mainwindow/Window1.h"
#include "polling/StatusPage.h"

void MyHTTPStatusSocket::Event_PageReceived(const QString &, int, const Headers &, const QByteArray &body)
{
    Window1 &window = window1();
    if (KiwiNumber < 0 || KiwiNumber >= window.KiwiSDR.size())
        return;
    StatusPage::apply(QString::fromUtf8(body), window.KiwiSDR[KiwiNumber]);
}

void MyHTTPStatusSocket::Event_Error(int code)
{
    window1().AppendDebugLine(QStringLiteral("Error %1 kiwi: %2").arg(code).arg(KiwiNumber));
}
