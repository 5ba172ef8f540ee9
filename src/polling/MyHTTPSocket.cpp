/*
 * Handles one receiver's /users replies. Up to a cap, the bracketed lines of the body go in order
 * to Window1::ProcessLine with the socket's slot, and errors go to DownloadLimitNote.
 */
#include "polling/MyHTTPSocket.h"

#include "mainwindow/DownloadLimitNote.h"
#include "mainwindow/Window1.h"
#include "polling/UsersPage.h"

void MyHTTPSocket::Event_PageReceived(const QString &, int, const Headers &, const QByteArray &body)
{
    // Any status counts: an error page with a bracketed line is read like any other.
    qsizetype count = 0;
    const QStringList lines = UsersPage::bracketedLines(QString::fromUtf8(body), UsersPage::maxLinesPerReply, &count);
    Window1 &window = window1();
    // count holds every bracketed line that was found, so a reply over the cap is reported once,
    // with both numbers.
    if (count > lines.size()) {
        window.AppendDebugLine(QStringLiteral("Kiwi %1 sent %2 lines of channels; only the first %3 are read")
                                   .arg(KiwiNumber)
                                   .arg(count)
                                   .arg(lines.size()));
    }
    for (const QString &line : lines)
        window.ProcessLine(KiwiNumber, line);
}

void MyHTTPSocket::Event_Error(int code)
{
    DownloadLimitNote::noteError(*this, code, QStringLiteral("Users page of kiwi %1").arg(KiwiNumber));
}
