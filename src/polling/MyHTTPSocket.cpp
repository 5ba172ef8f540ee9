#include "polling/MyHTTPSocket.h"

#include "mainwindow/DownloadLimitNote.h"
#include "mainwindow/Window1.h"
#include "polling/UsersPage.h"

void MyHTTPSocket::Event_PageReceived(const QString &, int, const Headers &, const QByteArray &body)
{
    // Any status counts: an error page with a bracketed line is read like any other.
    for (const QString &line : UsersPage::bracketedLines(QString::fromUtf8(body)))
        window1().ProcessLine(KiwiNumber, line);
}

void MyHTTPSocket::Event_Error(int code)
{
    DownloadLimitNote::noteError(*this, code, QStringLiteral("Users page of kiwi %1").arg(KiwiNumber));
}
