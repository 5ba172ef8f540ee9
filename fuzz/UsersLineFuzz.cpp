#include "FuzzSupport.h"
#include "mainwindow/Window1.h"
#include "polling/UsersPage.h"

#include <QDateTime>

// A /users reply through the line filter and the real main window's
// ProcessLine: the line's reading, every entry step, the Main tab rows and
// the log lists.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    App &app = FuzzSupport::application();
    static Window1 &window = [&app]() -> Window1 & {
        app.url = {QStringLiteral("127.0.0.1")};
        app.port = {QStringLiteral("1")};
        app.doSave = {false};
        app.doNotifyLogonOff = {false};
        app.doNotifyFreqChange = {false};
        app.numLines = {0};
        app.lastReceivedStatusTimestamp = {0.0};
        app.kiwiStatusMsg = {QString()};
        app.numberOfKiwiSDR = 0; // nothing is polled: lines come from the fuzzer
        Window1 &w = window1();
        w.Timer1()->stop();
        w.setPollingClock([] { return QDateTime(QDate(2026, 12, 13), QTime(12, 0), Qt::UTC); });
        app.numberOfKiwiSDR = 1;
        return w;
    }();
    const QString reply = FuzzSupport::text(data, size);
    for (const QString &line : UsersPage::bracketedLines(reply, UsersPage::maxLinesPerReply))
        window.ProcessLine(0, line);
    window.ProcessLine(0, reply);
    return 0;
}
