/*
 * Tests the Alarms tab of the main window. Add, Enable all, Disable all and the contextual menu
 * change only the ListboxAlarms rows. The Update button, or SetAlarmFromList, copies those rows
 * into app().alarms. The fixture resets the settings and installs a recording notifier for each
 * test. It reads both the list and the applied alarms back as "[x] range" strings so they can be
 * compared directly. The menu tests pass points in the list's own coordinates and check
 * contextualRow, which the menu hooks set to the row under the point or to -1.
 */
#include "app/App.h"
#include "mainwindow/ListBox.h"
#include "mainwindow/Window1.h"
#include "support/MainWindowOfTheTest.h"
#include "support/RecordingNotifier.h"
#include "support/SettingsReset.h"
#include "support/RightClick.h"

#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The Alarms tab of the one main window: a list that is only an editing
// copy, applied to the settings with "Update".
class AlarmsTab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        list(); // made with no alarms: the tests change the settings behind its back
        // Keeps this test's recorder so its notices can be counted; TearDown installs another one
        // so these notices do not carry over to the next test.
        notices = &installRecordingNotifier();
    }
    void TearDown() override { installRecordingNotifier(); }

    static Window1 &w() { return window1(); }
    static ListBox *list() { return window1().ListboxAlarms(); }

    // Column 0 holds only the check box, so its text is left empty and the range goes into column
    // 1.
    static void addRow(const QString &range, bool enabled)
    {
        const int row = list()->addRow(QStringList{QString(), range});
        list()->setCellCheck(row, 0, enabled);
    }
    // Uses the same "[x] "/"[ ] " prefix as alarms(), so one expected list can be checked against
    // both the editing copy and the applied settings.
    static QStringList rows()
    {
        QStringList out;
        for (int row = 0; row < list()->rowCount(); ++row)
            out << QString::fromLatin1(list()->cellCheck(row, 0) ? "[x] " : "[ ] ") + list()->cellText(row, 1);
        return out;
    }
    static QStringList alarms()
    {
        QStringList out;
        for (const AlarmClass &alarm : std::as_const(app().alarms))
            out << QString::fromLatin1(alarm.enabled ? "[x] " : "[ ] ") + alarm.range;
        return out;
    }
    // A point inside the given row, in the list's viewport.
    // A point of a row in the list's own coordinates, as the menu hooks take it.
    static QPoint pointInRow(int row)
    {
        // The 5 px across and 2 px down from the row's top keep the point inside the row, clear of
        // its edge; the mapping converts it from viewport to list coordinates.
        return list()->viewport()->mapTo(list(), QPoint(5, list()->rowViewportPosition(row) + 2));
    }

    // Declared before ownWindow, so the settings are reset before the window is built and are
    // destroyed after it.
    CleanSettings settings;
    MainWindowOfTheTest ownWindow;
    RecordingNotifier *notices = nullptr;
};

TEST_F(AlarmsTab, ListHasItsHeadingsAndCellKinds)
{
    EXPECT_EQ(list()->columnCount(), 2);
    EXPECT_TRUE(list()->hasHeading());
    EXPECT_EQ(list()->heading(0), u"Enabled"_qs);
    EXPECT_EQ(list()->heading(1), u"Frequency or range (kHz)"_qs);
    EXPECT_EQ(list()->columnType(0), ListBox::CellType::CheckBox);
    EXPECT_EQ(list()->columnType(1), ListBox::CellType::EditableText);
}

TEST_F(AlarmsTab, ButtonsEditOnlyTheList)
{
    app().alarms.clear();
    w().PushButtonAddAlarm()->click();
    w().PushButtonAddAlarm()->click();
    // Each Add appends an unchecked row with the range 6925.
    EXPECT_EQ(rows(), (QStringList{u"[ ] 6925"_qs, u"[ ] 6925"_qs}));
    EXPECT_TRUE(list()->cellText(0, 0).isEmpty());
    list()->setCellText(1, 1, u"7000-7300"_qs);
    w().PushButtonEnableAll()->click();
    EXPECT_EQ(rows(), (QStringList{u"[x] 6925"_qs, u"[x] 7000-7300"_qs}));
    // Enable all changed only the rows; the settings stay empty until Update.
    EXPECT_TRUE(alarms().isEmpty());
    w().PushButtonDisableAll()->click();
    EXPECT_EQ(rows(), (QStringList{u"[ ] 6925"_qs, u"[ ] 7000-7300"_qs}));
    EXPECT_TRUE(alarms().isEmpty());
}

TEST_F(AlarmsTab, UpdateReplacesTheAlarmsInRowOrderUnchecked)
{
    // This earlier alarm must be gone after Update, which shows that Update replaces the alarms
    // rather than merging the rows into them.
    app().alarms = {AlarmClass{u"3500"_qs, true, {}}};
    addRow(u"7000-7300"_qs, true);
    addRow(QString(), false);
    addRow(u" 14070 kHz-?"_qs, true);
    w().PushButtonUpdateAlarms()->click();
    // Ranges are kept exactly as typed, including the blank one and the leading space, and in row
    // order.
    EXPECT_EQ(alarms(), (QStringList{u"[x] 7000-7300"_qs, u"[ ] "_qs, u"[x]  14070 kHz-?"_qs}));
    for (const AlarmClass &alarm : std::as_const(app().alarms))
        EXPECT_TRUE(alarm.rxTunedHere.isEmpty());
}

TEST_F(AlarmsTab, UpdateStartsTheTrackingAfresh)
{
    app().url = {u"kiwi.example"_qs};
    addRow(u"6925"_qs, true);
    w().SetAlarmFromList();
    // Two hits on the same frequency for RX 2 give a single notice.
    w().CheckAlarms(0, 2, 6925);
    w().CheckAlarms(0, 2, 6925);
    ASSERT_EQ(notices->notices.size(), 1);
    // Even with an unchanged list, Update forgets the earlier hit, so the same frequency notifies
    // again.
    w().PushButtonUpdateAlarms()->click(); // no change in the list
    w().CheckAlarms(0, 2, 6925);
    ASSERT_EQ(notices->notices.size(), 2);
    EXPECT_EQ(notices->notices[1].subtitle, u"6925 kHz"_qs);
    EXPECT_EQ(notices->notices[1].informativeText, u"kiwi.example  RX:2"_qs);
}

TEST_F(AlarmsTab, DeletingARowChangesTheAlarmsOnlyWithUpdate)
{
    addRow(u"6925"_qs, true);
    addRow(u"7000-7300"_qs, false);
    w().SetAlarmFromList();
    const QPoint p = pointInRow(0);
    // On a row the menu offers 4 then 3, which the heading test shows as "Add" then "Delete".
    EXPECT_EQ(list()->contextualMenuItems(p.x(), p.y()), (QList<int>{4, 3}));
    EXPECT_EQ(w().contextualRow, 0);
    EXPECT_FALSE(list()->chooseContextualMenuItem(3));
    EXPECT_EQ(rows(), QStringList{u"[ ] 7000-7300"_qs});
    // Deleting the row changed only the list; the applied alarms still hold both entries until
    // Update.
    EXPECT_EQ(alarms(), (QStringList{u"[x] 6925"_qs, u"[ ] 7000-7300"_qs}));
    w().PushButtonUpdateAlarms()->click();
    EXPECT_EQ(alarms(), QStringList{u"[ ] 7000-7300"_qs});
}

TEST_F(AlarmsTab, ContextualMenuOffTheRowsOnlyAdds)
{
    addRow(u"6925"_qs, false);
    // One row height plus 3 px below row 0, which is the last row, so no row is under the point.
    const QPoint below = pointInRow(0) + QPoint(0, list()->rowHeight(0) + 3);
    EXPECT_EQ(list()->contextualMenuItems(below.x(), below.y()), QList<int>{4});
    EXPECT_EQ(w().contextualRow, -1);
    EXPECT_FALSE(list()->chooseContextualMenuItem(3)); // no row: nothing
    EXPECT_EQ(rows(), QStringList{u"[ ] 6925"_qs});
    EXPECT_FALSE(list()->chooseContextualMenuItem(4));
    EXPECT_EQ(rows(), (QStringList{u"[ ] 6925"_qs, u"[ ] 6925"_qs}));
    EXPECT_FALSE(list()->chooseContextualMenuItem(7)); // unknown item
    EXPECT_EQ(rows().size(), 2);
}

// A right click on the heading row finds no row under the pointer: "Add"
// alone, as below the last row; on a row "Delete" follows.
TEST_F(AlarmsTab, RightClickOnTheHeadingRowOffersAdd)
{
    addRow(u"6925"_qs, false);
    addRow(u"3500"_qs, false);
    {
        // Blocks the tab widget's signals so that switching to the Alarms page runs no tab-change
        // handlers.
        const QSignalBlocker quiet(w().TabPanelMain());
        w().TabPanelMain()->setCurrentIndex(Window1::AlarmsPage);
    }
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    QHeaderView *heading = list()->horizontalHeader();
    ASSERT_GT(heading->height(), 0);
    const QPoint onHeading(heading->sectionViewportPosition(1) + 5, heading->height() / 2);

    // Preset to a row, to show that the click on the heading resets it to -1.
    w().contextualRow = 0;
    EXPECT_EQ(menuOfRightClick(heading->viewport(), onHeading), QStringList{u"Add"_qs});
    EXPECT_EQ(w().contextualRow, -1);

    // The centre of row 1's range cell, in viewport coordinates.
    const QPoint onRow = list()->visualRect(list()->model()->index(1, 1)).center();
    EXPECT_EQ(menuOfRightClick(list()->viewport(), onRow), (QStringList{u"Add"_qs, u"Delete"_qs}));
    EXPECT_EQ(w().contextualRow, 1);
    EXPECT_EQ(rows(), (QStringList{u"[ ] 6925"_qs, u"[ ] 3500"_qs}));
}

TEST_F(AlarmsTab, NegativePointShowsNoMenu)
{
    addRow(u"6925"_qs, false);
    w().contextualRow = 0;
    // Negative coordinates give no menu at all, yet still clear contextualRow.
    EXPECT_TRUE(list()->contextualMenuItems(-1, -1).isEmpty());
    EXPECT_EQ(w().contextualRow, -1);
    EXPECT_TRUE(list()->contextualMenuItems(5, -3).isEmpty());
}

TEST_F(AlarmsTab, DeleteOfARowThatHasGoneDoesNothing)
{
    addRow(u"6925"_qs, false);
    addRow(u"3500"_qs, false);
    const QPoint p = pointInRow(1);
    ASSERT_EQ(list()->contextualMenuItems(p.x(), p.y()), (QList<int>{4, 3}));
    // The stale choice of row 1 must leave the one remaining row untouched.
    list()->removeRow(1); // the list shrank after the menu was built
    EXPECT_FALSE(list()->chooseContextualMenuItem(3));
    EXPECT_EQ(rows(), QStringList{u"[ ] 6925"_qs});
}

} // namespace
