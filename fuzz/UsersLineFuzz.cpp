#include "FuzzSupport.h"
#include "mainwindow/Window1.h"
#include "polling/UsersLineReader.h"
#include "polling/UsersPage.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <QDateTime>

#include <cstring>

namespace {

// Where the quick line reader takes a line, the JSON road must read the same.
void compareRoads(const QString &line)
{
    const auto fast = UsersLineReader::read(line);
    if (!fast)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8());
    if (!document.isArray() || document.array().size() != fast->size())
        __builtin_trap();
    const QJsonArray array = document.array();
    for (qsizetype i = 0; i < array.size(); ++i) {
        UsersPage::ChannelEntry entry;
        if (!UsersPage::readEntry(array[i].toObject(), entry, nullptr))
            __builtin_trap();
        const UsersPage::ChannelEntry &mine = (*fast)[i];
        if (entry.channel != mine.channel || std::memcmp(&entry.hz, &mine.hz, sizeof entry.hz) != 0
            || entry.location != mine.location || entry.address != mine.address || entry.name != mine.name
            || entry.mode != mine.mode || entry.connectedTime != mine.connectedTime
            || entry.extension != mine.extension || entry.campers != mine.campers)
            __builtin_trap();
    }
}

} // namespace

// A /users reply through the line filter and the real main window's
// ProcessLine: every entry step, the Main tab rows and the log lists.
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
    for (const QString &line : UsersPage::bracketedLines(reply)) {
        compareRoads(line);
        window.ProcessLine(0, line);
    }
    window.ProcessLine(0, reply);
    return 0;
}
