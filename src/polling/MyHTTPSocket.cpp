#include "polling/MyHTTPSocket.h"

#include "mainwindow/Window1.h"
#include "polling/UsersPage.h"

MyHTTPSocket::MyHTTPSocket(QObject *parent)
    : QObject(parent)
{
}

void MyHTTPSocket::Get(const QString &url)
{
    Q_UNUSED(url);
}

void MyHTTPSocket::Event_PageReceived(const QString &content)
{
    for (const QString &line : UsersPage::bracketedLines(content))
        window1().ProcessLine(KiwiNumber, line);
}
