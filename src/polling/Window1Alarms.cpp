/*
 * Runs the Alarms tab of Window1. Its list has an Enabled check box column and an editable
 * frequency-or-range column. SetAlarmFromList copies every row into app().alarms. CheckAlarms then
 * tests each channel reading against those rules through AlarmRules and posts a notice for each
 * alarm the reading has entered.
 */
#include "mainwindow/Window1.h"

#include "app/App.h"
#include "mainwindow/ListBox.h"
#include "polling/AlarmRules.h"
#include "polling/NoticeTexts.h"

namespace {

constexpr int enabledColumn = 0;
constexpr int rangeColumn = 1;

} // namespace

void Window1::CheckAlarms(qint64 slot, qint64 channel, double kHz)
{
    App &application = app();
    // The rules are tracked per slot and channel, and checkEntry returns one index for each alarm
    // this reading has just entered.
    const QList<qsizetype> entered =
        AlarmRules::checkEntry(application.alarms, AlarmRules::channelKey(slot, channel), kHz);
    if (entered.isEmpty())
        return;
    // A slot without a configured address still names its channel.
    const QString address = slot >= 0 && slot < application.url.size() ? application.url.at(slot) : QString();
    const Notice notice = NoticeTexts::alarm(kHz, address, channel);
    // The same notice is posted once for each alarm entered, so two alarms entered at once give
    // two notices.
    for (qsizetype i = 0; i < entered.size(); ++i)
        PostNotice(notice);
}

void Window1::ListboxAlarms_Open()
{
    ListBox *list = ListboxAlarms();
    list->setHeading(enabledColumn, QStringLiteral("Enabled"));
    list->setHeading(rangeColumn, QStringLiteral("Frequency or range (kHz)"));
    list->setColumnType(enabledColumn, ListBox::CellType::CheckBox);
    list->setColumnType(rangeColumn, ListBox::CellType::EditableText);
}

bool Window1::ListboxAlarms_ConstructContextualMenu(QMenu *menu, int x, int y)
{
    return constructAddDeleteMenu(ListboxAlarms(), *menu, x, y);
}

bool Window1::ListboxAlarms_ContextualMenuAction(int itemIndex)
{
    // Adding a row from the menu runs the same steps as the Add button.
    addDeleteMenuAction(ListboxAlarms(), itemIndex, [this] { PushButtonAddAlarm_Action(); });
    return false;
}

void Window1::PushButtonEnableAll_Action()
{
    ListBox *list = ListboxAlarms();
    for (int row = 0; row < list->rowCount(); ++row)
        list->setCellCheck(row, enabledColumn, true);
}

void Window1::PushButtonDisableAll_Action()
{
    ListBox *list = ListboxAlarms();
    for (int row = 0; row < list->rowCount(); ++row)
        list->setCellCheck(row, enabledColumn, false);
}

void Window1::PushButtonAddAlarm_Action()
{
    // A new row proposes 6925 kHz and starts unchecked, so it raises no alarm until it is enabled
    // and the list is applied.
    const int row = ListboxAlarms()->addRow(QStringList{QString(), QStringLiteral("6925")});
    ListboxAlarms()->setCellCheck(row, enabledColumn, false);
}

void Window1::PushButtonUpdateAlarms_Action()
{
    // CheckAlarms reads app().alarms, which this file sets only here, from the list's rows.
    SetAlarmFromList();
}

void Window1::SetAlarmFromList()
{
    const ListBox *list = ListboxAlarms();
    QList<AlarmClass> alarms;
    alarms.reserve(list->rowCount());
    for (int row = 0; row < list->rowCount(); ++row) {
        AlarmClass alarm;
        alarm.enabled = list->cellCheck(row, enabledColumn);
        alarm.range = list->cellText(row, rangeColumn);
        alarms.append(alarm);
    }
    // The whole rule list is replaced, so a deleted row's rule is gone from app().alarms as well.
    app().alarms = alarms;
}
