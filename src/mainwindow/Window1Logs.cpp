/*
 * Keeps one log list per receiver slot and shows only the one the logs popup selects. Appends
 * lines and trims each list to a fixed length. A test button starts a timer whose handler sends a
 * fixed notification.
 */
#include "mainwindow/Window1.h"

namespace {

// A log list keeps at most this many rows; the oldest go first.
constexpr int logRowsKept = 501;

} // namespace

void Window1::PopupMenuLogsKiwiSelect_Change()
{
    // Every list is hidden first, so a popup index with no list leaves none shown.
    for (ListBox *list : std::as_const(m_ListboxLogs))
        list->hide();
    if (ListBox *shown = shownLogList())
        shown->show();
}

ListBox *Window1::shownLogList() const
{
    return ListboxLogs(m_PopupMenuLogsKiwiSelect->currentIndex());
}

void Window1::AppendLogLine(int slot, const QString &line)
{
    ListBox *list = ListboxLogs(slot);
    if (!list)
        return;
    // With 501 rows present, the oldest is dropped before the add, so a list never exceeds 501
    // rows.
    while (list->rowCount() >= logRowsKept)
        list->removeRow(0);
    const int row = list->addRow(line);
    list->setSelectedRow(row);
}

void Window1::PushButton1_Action()
{
    m_delayedNoteTimer->start();
}

void Window1::DelayedNote()
{
    const QString text = QStringLiteral("This is a test");
    SendANotification(text, text);
}
