/*
 * Handles one receiver's /status replies. StatusPage::apply fills the slot's KiwiSDRClass from the
 * body and returns the key of each field it cut short, and each of those keys gets a line on the
 * Debug tab, as does every failed request.
 */
#include "polling/MyHTTPStatusSocket.h"

#include "mainwindow/DownloadLimitNote.h"
#include "mainwindow/Window1.h"
#include "polling/StatusPage.h"
#include "polling/UsersPage.h"

namespace {

QString fieldCut(qint64 slot, const QString &key)
{
    return QStringLiteral("Kiwi %1 sent a /status %2 longer than %3 characters; only its start is kept")
        .arg(slot)
        .arg(key)
        .arg(UsersPage::maxFieldChars);
}

} // namespace

void MyHTTPStatusSocket::Event_PageReceived(const QString &, int, const Headers &, const QByteArray &body)
{
    Window1 &window = window1();
    // A slot outside the window's receiver list is dropped, so the list is never indexed out of
    // range.
    if (KiwiNumber < 0 || KiwiNumber >= window.KiwiSDR.size())
        return;
    for (const QString &key : StatusPage::apply(body, window.KiwiSDR[KiwiNumber]))
        window.AppendDebugLine(fieldCut(KiwiNumber, key));
}

void MyHTTPStatusSocket::Event_Error(int code)
{
    DownloadLimitNote::noteError(*this, code, QStringLiteral("Status page of kiwi %1").arg(KiwiNumber));
    // Every error also gets its own Debug line with its code, whatever noteError has done.
    window1().AppendDebugLine(QStringLiteral("Error %1 kiwi: %2").arg(code).arg(KiwiNumber));
}
