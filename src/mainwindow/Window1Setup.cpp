/*
 * Builds the receiver setup table and applies it. ListboxSetup_Open sets the five column headings
 * and types. InitSetup fills the rows and both receiver popups from the stored App settings.
 * PushButtonUpdateSetup_Action reads the rows back, lets ReceiverSetup pick the receivers to
 * apply, refills the popups and sets the polling period. The Add/Delete contextual menu keeps the
 * row under the pointer in contextualRow between building the menu and acting on its choice. Both
 * popups are cleared and refilled in slot order, so a popup index is the receiver slot.
 */
#include "mainwindow/Window1.h"

#include "app/App.h"
#include "mainwindow/ReceiverSetup.h"
#include "platform/TextUtil.h"

#include <QMessageBox>

#include <limits>

namespace {

// Fixed indexes of the Add / Delete menu items.
constexpr int menuItemDelete = 3;
// These ids are given to addMenuItem and come back as itemIndex in addDeleteMenuAction.
constexpr int menuItemAdd = 4;

// Order matches the headings in ListboxSetup_Open and the field order of the ReceiverSetup::Row
// built on update.
enum SetupColumn { Address = 0, Port = 1, Save = 2, NotifyLogonOff = 3, NotifyFreqChange = 4 };

} // namespace

void Window1::ListboxSetup_Open()
{
    ListBox *list = m_ListboxSetup;
    const QStringList headings = {QStringLiteral("IP Address"), QStringLiteral("Port"),
                                  QStringLiteral("Save"), QStringLiteral("Notify Logon/off"),
                                  QStringLiteral("Notify Freq Change")};
    for (int c = 0; c < headings.size(); ++c)
        list->setHeading(c, headings.at(c));
    list->setColumnType(Address, ListBox::CellType::EditableText);
    list->setColumnType(Port, ListBox::CellType::EditableText);
    list->setColumnType(Save, ListBox::CellType::CheckBox);
    list->setColumnType(NotifyLogonOff, ListBox::CellType::CheckBox);
    list->setColumnType(NotifyFreqChange, ListBox::CellType::CheckBox);
}

bool Window1::constructAddDeleteMenu(ListBox *list, QMenu &menu, int x, int y)
{
    ListBox::addMenuItem(menu, QStringLiteral("Add"), menuItemAdd);
    // Negative coordinates give a menu with only "Add"; contextualRow is reset to -1 so a later
    // Delete removes nothing.
    if (x < 0 || y < 0) {
        contextualRow = -1;
        return false;
    }
    // "Delete" is offered only when the point hits an existing row; true is returned whether or
    // not it was added.
    contextualRow = list->rowFromPoint(x, y);
    if (contextualRow >= 0 && contextualRow < list->rowCount())
        ListBox::addMenuItem(menu, QStringLiteral("Delete"), menuItemDelete);
    return true;
}

void Window1::addDeleteMenuAction(ListBox *list, int itemIndex, const std::function<void()> &add)
{
    // Any other item index is ignored.
    if (itemIndex == menuItemDelete) {
        // The row may have gone since the menu was built.
        if (contextualRow >= 0 && contextualRow < list->rowCount())
            list->removeRow(int(contextualRow));
    } else if (itemIndex == menuItemAdd) {
        add();
    }
}

bool Window1::ListboxSetup_ConstructContextualMenu(QMenu *menu, int x, int y)
{
    return constructAddDeleteMenu(m_ListboxSetup, *menu, x, y);
}

bool Window1::ListboxSetup_ContextualMenuAction(int itemIndex)
{
    addDeleteMenuAction(m_ListboxSetup, itemIndex, [this] { PushButtonAddSetupLine_Action(); });
    // Reports false whichever item was chosen.
    return false;
}

void Window1::PushButtonAddSetupLine_Action()
{
    // The new row's address is empty, and its port is prefilled with 8073 as a default.
    const int row = m_ListboxSetup->addRow(QString());
    m_ListboxSetup->setCellText(row, Port, QStringLiteral("8073"));
}

void Window1::TextFieldUpdateRate_TextChange()
{
    // A typed refresh takes effect only with "Update".
}

void Window1::addReceiverToPopups(int slot)
{
    // at() requires slot to be within the stored url and port lists; callers pass slots below the
    // applied receiver count.
    const QString &address = app().url.at(slot);
    const QString &port = app().port.at(slot);
    // An address from the settings is drawn cut; the SNR request takes the
    // whole row text from the row's data.
    m_PopupMenuLogsKiwiSelect->addItem(TextUtil::shortened(ReceiverSetup::logsPopupText(address, port)));
    // Moving the current index to each new slot leaves the last added receiver selected after a
    // refill.
    m_PopupMenuLogsKiwiSelect->setCurrentIndex(slot);
    const QString snrRow = ReceiverSetup::snrPopupText(address, port);
    // The SNR popup keeps the uncut text as the item's data, while the label shown is shortened.
    m_PopupMenuSNRsKiwiSelect->addItem(TextUtil::shortened(snrRow), snrRow);
    m_PopupMenuSNRsKiwiSelect->setCurrentIndex(slot);
}

void Window1::PushButtonUpdateSetup_Action()
{
    // Clearing before refilling keeps each popup index equal to its receiver slot.
    m_PopupMenuLogsKiwiSelect->clear();
    m_PopupMenuSNRsKiwiSelect->clear();

    QList<ReceiverSetup::Row> rows;
    for (int r = 0; r < m_ListboxSetup->rowCount(); ++r) {
        rows.append({m_ListboxSetup->cellText(r, Address), m_ListboxSetup->cellText(r, Port),
                     m_ListboxSetup->cellCheck(r, Save), m_ListboxSetup->cellCheck(r, NotifyLogonOff),
                     m_ListboxSetup->cellCheck(r, NotifyFreqChange)});
    }
    // countedRows decides which rows become receivers, and how many were left out beyond the cap;
    // that count drives the message below.
    const ReceiverSetup::Selection selection = ReceiverSetup::countedRows(rows);
    ReceiverSetup::apply(app(), selection.receivers);
    for (int slot = 0; slot < selection.receivers.size(); ++slot)
        addReceiverToPopups(slot);

    // Below one second the period in force stays; the timer never gets 0 or less.
    if (const std::optional<qint64> seconds = ReceiverSetup::refreshSeconds(m_TextFieldUpdateRate->text()))
        app().updateSecs = *seconds;
    app().prefsCheckStatusAndAlarm = m_CheckBoxStatus->isChecked();
    // Runs even when the rate text was rejected, and then sets the period already in force again.
    applyPollingPeriod();

    if (selection.leftOut > 0) {
        // The box is non-modal: open() returns at once, and WA_DeleteOnClose frees it when
        // dismissed. Plain text keeps the message from being read as rich text.
        auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("Tarnwick"),
                                    QStringLiteral("At most %1 receivers can be watched: the first %1 "
                                                   "were applied and %2 more were left out.")
                                        .arg(App::maxReceivers)
                                        .arg(selection.leftOut),
                                    QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("ReceiverLimitMessage"));
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
}

void Window1::InitSetup()
{
    m_ListboxSetup->deleteAllRows();
    m_PopupMenuLogsKiwiSelect->clear();
    m_PopupMenuSNRsKiwiSelect->clear();

    const App &settings = app();
    // The stored lists may disagree in length, so the smallest of the count and every list sizes
    // the table and keeps at() in range; e.g. a count of 3 with two doSave entries gives 2 rows.
    const qint64 stored = std::min<qint64>({settings.numberOfKiwiSDR, settings.url.size(),
                                           settings.port.size(), settings.doSave.size(),
                                           settings.doNotifyLogonOff.size(),
                                           settings.doNotifyFreqChange.size()});
    for (int i = 0; i < stored; ++i) {
        const int row = m_ListboxSetup->addRow(settings.url.at(i));
        m_ListboxSetup->setCellText(row, Port, settings.port.at(i));
        m_ListboxSetup->setCellCheck(row, Save, settings.doSave.at(i));
        m_ListboxSetup->setCellCheck(row, NotifyLogonOff, settings.doNotifyLogonOff.at(i));
        m_ListboxSetup->setCellCheck(row, NotifyFreqChange, settings.doNotifyFreqChange.at(i));
        // Every stored row is listed, but only the first App::maxReceivers go into the popups, the
        // same cap the update applies.
        if (i < App::maxReceivers)
            addReceiverToPopups(i);
    }

    m_TextFieldIgnoreIP->setText(settings.ignoreIP);

    applySavedContentSize();
    applyPollingPeriod();
}

void Window1::applyPollingPeriod()
{
    // Periods below one second are never given to the timer; the longest
    // period a timer can hold caps very large values.
    const qint64 seconds = app().updateSecs;
    // 5 seconds gives 5000 ms; the cap is 2147483647 / 1000 = 2147483 seconds, so the product
    // stays within int. Zero or negative leaves the timer unchanged.
    if (seconds >= 1)
        m_Timer1->setInterval(int(std::min<qint64>(seconds, std::numeric_limits<int>::max() / 1000) * 1000));
}
