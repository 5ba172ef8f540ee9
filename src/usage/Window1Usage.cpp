// The Usage tab: time spent per user address or user name.
#include "app/App.h"
#include "mainwindow/Window1.h"
#include "platform/TextUtil.h"
#include "polling/ConnectionLog.h"
#include "usage/BusyCursor.h"
#include "usage/TuningRecordWalk.h"
#include "usage/UsageRows.h"
#include "usage/UsageTable.h"

#include <QFileInfo>

namespace {

// The sums of the table on show, emptied, or new ones: a new table would
// take and first touch tens of megabytes on every click.
UsageTotals reusedTotals(ListBox &list)
{
    // takeRows removes the rows from the list; their totals are reused only when the rows are
    // UsageRows, otherwise a new table is made.
    const std::unique_ptr<ListBoxRows> rows = list.takeRows();
    auto *shown = dynamic_cast<UsageRows *>(rows.get());
    UsageTotals totals = shown ? shown->takeTotals() : UsageTotals();
    totals.clear();
    return totals;
}

} // namespace

// The receiver menu holds "All" first, then one shortened address per receiver, so menu item k,
// for k of 1 or more, is receiver k - 1.
void Window1::PopupMenuUsageKiwis_Open()
{
    QComboBox *menu = PopupMenuUsageKiwis();
    menu->clear();
    menu->addItem(QStringLiteral("All"));
    for (const QString &address : std::as_const(app().url))
        menu->addItem(TextUtil::shortened(address));
    menu->setCurrentIndex(0);
}

void Window1::PushButtonGenerateUsage_Action()
{
    const int by = PopupMenuUsageBy()->currentIndex();
    const int kiwi = PopupMenuUsageKiwis()->currentIndex();
    // With either menu showing no choice, nothing is read and the list stays as it was.
    if (by < 0 || kiwi < 0)
        return;
    const BusyCursor busy;
    // The table is taken back before any file is read, so the sums of all the chosen files go into
    // the same table.
    UsageTotals totals = reusedTotals(*ListboxUsage());
    if (kiwi == 0) {
        for (qint64 slot = 0; slot < app().numberOfKiwiSDR; ++slot)
            GenerateUsage(ConnectionLog::recordFilePath(slot), totals);
    } else {
        GenerateUsage(ConnectionLog::recordFilePath(kiwi - 1), totals);
    }

    ListBox *list = ListboxUsage();
    list->setHeading(0, by == 0 ? QStringLiteral("IP Address") : QStringLiteral("User Name"));
    list->setHeading(1, QStringLiteral("Usage"));
    // The totals move into the new rows; the next click takes them back through reusedTotals.
    list->setRows(std::make_unique<UsageRows>(std::move(totals)));
}

void Window1::GenerateUsage(const QString &file, UsageTotals &totals)
{
    // A missing file adds nothing and logs nothing; only a file that is there but fails to read is
    // logged.
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    const int by = PopupMenuUsageBy()->currentIndex();
    if (by < 0)
        return;
    UsageTable::Query query;
    const QString filter = TextFieldUsageFilter()->text();
    query.filter = filter.toUtf8();
    // An empty filter gives matchMode -1; otherwise the match follows the same By choice as the
    // key.
    query.matchMode = filter.isEmpty() ? -1 : by;
    query.keyChoice = by;
    // An empty or unreadable date leaves that end open: the lower end falls back to 0, the upper
    // end to noUpperLimit of the current UTC time.
    query.lower = UsageTable::parseDate(TextFieldUsageDate1()->text()).value_or(0.0);
    query.upper = UsageTable::parseDate(TextFieldUsageDate2()->text())
                      .value_or(UsageTable::noUpperLimit(QDateTime::currentDateTimeUtc()));
    qint64 skipped = 0;
    if (!UsageTable::addFile(file, query, totals, &skipped))
        AppendDebugLine(QStringLiteral("Could not read ") + file);
    if (skipped > 0)
        AppendDebugLine(TuningRecordWalk::skippedLinesNote(file, skipped));
}

QString Window1::DoubleToStringTimePeriod(double seconds)
{
    return UsageTable::periodText(seconds);
}
