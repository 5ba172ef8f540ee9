/*
 * Tests the Setup tab of the main window. Rows of address and port become the app's receivers when
 * Update is pressed, and the log and SNR popups, the log lists and the period of Timer1 follow
 * from them. The contextual menu adds and deletes rows, and InitSetup fills the tab and the window
 * size from stored settings. The fixture's helpers open the window, add rows and give local ports;
 * the helpers here read popups, press Update and find points inside rows.
 */
#include "WindowFixture.h"
#include "support/RightClick.h"
#include "support/HangBound.h"

#include <QHeaderView>
#include <QMessageBox>

class Window1Setup : public WindowTest
{
protected:
    // Reads the item texts in order, so a whole popup can be compared with one list.
    QStringList popupRows(QComboBox *popup) const
    {
        QStringList rows;
        for (int i = 0; i < popup->count(); ++i)
            rows << popup->itemText(i);
        return rows;
    }

    void pressUpdate() { window->PushButtonUpdateSetup()->click(); }

    // A point of a row (its first cell, near the left edge) in the list's
    // own coordinates, where the menu hooks take their positions.
    QPoint pointInRow(int row) const
    {
        ListBox *list = window->ListboxSetup();
        // visualRect is in viewport coordinates, so the point is mapped up to the list itself, 2
        // pixels inside the first cell.
        const QRect cell = list->visualRect(list->model()->index(row, 0));
        return list->viewport()->mapTo(list, QPoint(cell.x() + 2, cell.center().y()));
    }
};

TEST_F(Window1Setup, OnlyCountedRowsBecomeReceivers)
{
    open();
    addSetupRow("127.0.0.1", sinkPort());
    addSetupRow("127.0.0.1", "");
    // A port with trailing text is still counted and the empty one is skipped, so two receivers
    // follow.
    addSetupRow("127.0.0.1", sinkPort(1) + "x");
    window->TextFieldUpdateRate()->setText("30");
    pressUpdate();

    EXPECT_EQ(app().numberOfKiwiSDR, 2);
    EXPECT_EQ(app().port.at(0), sinkPort());
    EXPECT_EQ(app().port.at(1), sinkPort(1) + "x");
    // The log popup joins address and port with " : ", while the SNR popup joins them with ":"
    // alone.
    EXPECT_EQ(popupRows(window->PopupMenuLogsKiwiSelect()),
              (QStringList{"127.0.0.1 : " + sinkPort(), "127.0.0.1 : " + sinkPort(1) + "x"}));
    EXPECT_EQ(popupRows(window->PopupMenuSNRsKiwiSelect()),
              (QStringList{"127.0.0.1:" + sinkPort(), "127.0.0.1:" + sinkPort(1) + "x"}));
    // Both popups choose the last counted receiver, index 1.
    EXPECT_EQ(window->PopupMenuLogsKiwiSelect()->currentIndex(), 1);
    EXPECT_EQ(window->PopupMenuSNRsKiwiSelect()->currentIndex(), 1);
    EXPECT_EQ(window->ListboxSetup()->rowCount(), 3); // the uncounted row stays
    // 30 seconds give a period of 30000 ms.
    EXPECT_EQ(window->Timer1()->interval(), 30000);
    // The shown log list is the last receiver's.
    EXPECT_FALSE(window->ListboxLogs(1)->isHidden());
    EXPECT_TRUE(window->ListboxLogs(0)->isHidden());
}

TEST_F(Window1Setup, UncountedPortsAreSkipped)
{
    open();
    // Zero, negative, non-numeric and empty ports are each left uncounted.
    for (const char *port : {"0", "-1", "abc", ""})
        addSetupRow("127.0.0.1", QString::fromLatin1(port));
    pressUpdate();
    EXPECT_EQ(app().numberOfKiwiSDR, 0);
}

TEST_F(Window1Setup, AddThenUpdateGivesAnEmptyAddressOnTheDefaultPort)
{
    open();
    window->PushButtonAddSetupLine()->click();
    ASSERT_EQ(window->ListboxSetup()->rowCount(), 1);
    EXPECT_EQ(window->ListboxSetup()->cellText(0, 1), "8073");
    // The new row is edited to the local listener before it is applied.
    window->ListboxSetup()->setCellText(0, 1, sinkPort());
    pressUpdate();
    EXPECT_EQ(app().numberOfKiwiSDR, 1);
    // An added row has an empty address and all of its boxes off.
    EXPECT_EQ(app().url.at(0), "");
    EXPECT_FALSE(app().doSave.at(0));
    EXPECT_FALSE(app().doNotifyLogonOff.at(0));
    EXPECT_FALSE(app().doNotifyFreqChange.at(0));
}

TEST_F(Window1Setup, BoxesAreApplied)
{
    open();
    addSetupRow("127.0.0.1", sinkPort());
    // Column 2 maps to doSave and column 4 to doNotifyFreqChange, while column 3, left clear, maps
    // to doNotifyLogonOff.
    window->ListboxSetup()->setCellCheck(0, 2, true);
    window->ListboxSetup()->setCellCheck(0, 4, true);
    window->CheckBoxStatus()->setChecked(true);
    pressUpdate();
    EXPECT_TRUE(app().doSave.at(0));
    EXPECT_FALSE(app().doNotifyLogonOff.at(0));
    EXPECT_TRUE(app().doNotifyFreqChange.at(0));
    EXPECT_TRUE(app().prefsCheckStatusAndAlarm);
}

TEST_F(Window1Setup, DeletingARowMovesTheLaterReceiversUp)
{
    configureReceivers(5);
    open();
    window->InitSetup();
    window->AppendLogLine(1, "line of the second receiver");
    ASSERT_EQ(window->ListboxSetup()->rowCount(), 5);

    const QPoint second = pointInRow(1);
    // On a row the menu offers items 4 and 3, Add and Delete, and records the row under the
    // pointer in contextualRow.
    EXPECT_EQ(window->ListboxSetup()->contextualMenuItems(second.x(), second.y()), (QList<int>{4, 3}));
    EXPECT_EQ(window->contextualRow, 1);
    window->ListboxSetup()->chooseContextualMenuItem(3);
    pressUpdate();

    EXPECT_EQ(app().numberOfKiwiSDR, 4);
    // The four receivers left are ports 0, 2, 3 and 4. The lists keep their length of five, so the
    // fifth entry still holds port 4.
    EXPECT_EQ(app().port, (QList<QString>{sinkPort(0), sinkPort(2), sinkPort(3), sinkPort(4),
                                          sinkPort(4)}));
    EXPECT_EQ(app().url.size(), 5);
    // Log list 1 still holds the line appended before the delete, so log lines do not move with
    // their receivers.
    EXPECT_EQ(window->ListboxLogs(1)->rowCount(), 1);
}

TEST_F(Window1Setup, ContextualMenuAroundTheRows)
{
    open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), hangBoundMs));
    showPage(Window1::SetupPage);
    addSetupRow("a", "1");
    addSetupRow("b", "2");
    addSetupRow("c", "3");
    // Row 0 is selected, yet Delete removes row 2 under the pointer, so "b" is still at row 1.
    window->ListboxSetup()->setSelectedRow(0);
    ListBox *list = window->ListboxSetup();
    const QPoint third = pointInRow(2);
    EXPECT_EQ(list->contextualMenuItems(third.x(), third.y()), (QList<int>{4, 3}));
    list->chooseContextualMenuItem(3);
    EXPECT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->cellText(1, 0), "b");

    // The point sits 2 pixels above the viewport's bottom, below both remaining rows, so only Add
    // is offered and contextualRow becomes -1.
    const QPoint below = list->viewport()->mapTo(list, QPoint(5, list->viewport()->height() - 2));
    EXPECT_EQ(list->contextualMenuItems(below.x(), below.y()), (QList<int>{4}));
    EXPECT_EQ(window->contextualRow, -1);
    list->chooseContextualMenuItem(3); // nothing under the pointer: nothing deleted
    EXPECT_EQ(list->rowCount(), 2);

    // A negative x lies outside the list, so no items are offered.
    EXPECT_TRUE(list->contextualMenuItems(-1, 5).isEmpty());
    EXPECT_EQ(window->contextualRow, -1);

    list->chooseContextualMenuItem(4);
    EXPECT_EQ(list->rowCount(), 3);
    // Add appends the new row last, with port 8073.
    EXPECT_EQ(list->cellText(2, 1), "8073");
}

// Right clicks where the user makes them: the heading row is no row, so it
// offers "Add" alone, as the space below the last row does.
TEST_F(Window1Setup, RightClickMenusOnHeadingRowsAndBelow)
{
    open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    showPage(Window1::SetupPage);
    addSetupRow("a", "1");
    addSetupRow("b", "2");
    ListBox *list = window->ListboxSetup();
    QHeaderView *heading = list->horizontalHeader();
    ASSERT_TRUE(list->hasHeading());
    // The second row's cell in the port column, in viewport coordinates, is where the right click
    // lands.
    const QRect secondRow = list->visualRect(list->model()->index(1, 1));

    struct Case {
        const char *where;
        QWidget *under;
        QPoint at;
        QStringList offered;
        qint64 contextualRow;
    };
    const Case cases[] = {
        {"heading of the first column", heading->viewport(), QPoint(10, heading->height() / 2), {"Add"}, -1},
        {"heading of the port column", heading->viewport(),
         QPoint(heading->sectionViewportPosition(1) + 5, heading->height() / 2), {"Add"}, -1},
        {"second row", list->viewport(), secondRow.center(), {"Add", "Delete"}, 1},
        {"below the rows", list->viewport(), QPoint(5, list->viewport()->height() - 2), {"Add"}, -1},
    };
    for (const Case &c : cases) {
        // contextualRow is set to 7 first, so each case shows that the click wrote it rather than
        // left an earlier value.
        window->contextualRow = 7;
        EXPECT_EQ(menuOfRightClick(c.under, c.at), c.offered) << c.where;
        EXPECT_EQ(window->contextualRow, c.contextualRow) << c.where;
    }
    EXPECT_EQ(list->rowCount(), 2) << "menus closed unchosen change nothing";
}

TEST_F(Window1Setup, EmptyListClearsTheReceiversButKeepsThePeriodRule)
{
    configureReceivers(2);
    open();
    window->InitSetup();
    // With every row deleted, Update clears all receivers but still applies the rate: "7" gives
    // 7000 ms.
    window->ListboxSetup()->deleteAllRows();
    window->TextFieldUpdateRate()->setText("7");
    pressUpdate();
    EXPECT_EQ(app().numberOfKiwiSDR, 0);
    EXPECT_EQ(window->PopupMenuLogsKiwiSelect()->count(), 0);
    EXPECT_EQ(window->PopupMenuLogsKiwiSelect()->currentIndex(), -1);
    EXPECT_EQ(window->PopupMenuSNRsKiwiSelect()->currentIndex(), -1);
    EXPECT_EQ(window->Timer1()->interval(), 7000);
    for (int i = 0; i < App::maxReceivers; ++i)
        EXPECT_TRUE(window->ListboxLogs(i)->isHidden());
}

TEST_F(Window1Setup, RefreshField)
{
    struct Case {
        const char *text;
        qint64 updateSecs;
        int periodMs;
    };
    // updateSecs starts at 4 (4000 ms) in every case.
    const Case cases[] = {
        {"2.9", 2, 2000}, {"30", 30, 30000}, {"7200", 7200, 7200000},
        {"0", 4, 4000},   {"", 4, 4000},     {"-3", 4, 4000},
    };
    // Settings are reset for each case. Text with a fraction is cut to whole seconds, so 2.9 gives
    // 2, and text that gives no positive number keeps the 4 seconds.
    for (const Case &c : cases) {
        resetSettings();
        open();
        window->InitSetup();
        window->TextFieldUpdateRate()->setText(QString::fromLatin1(c.text));
        pressUpdate();
        EXPECT_EQ(app().updateSecs, c.updateSecs) << c.text;
        EXPECT_EQ(window->Timer1()->interval(), c.periodMs) << c.text;
    }
}

TEST_F(Window1Setup, MoreReceiversThanSlotsApplyTheFirstAndSaySo)
{
    open();
    // Two rows more than the slots: only the first maxReceivers are applied, so the last applied
    // port is that of row maxReceivers - 1.
    for (int i = 0; i < App::maxReceivers + 2; ++i)
        addSetupRow("127.0.0.1", sinkPort(i));
    pressUpdate();
    const int last = App::maxReceivers - 1;
    EXPECT_EQ(app().numberOfKiwiSDR, App::maxReceivers);
    EXPECT_EQ(app().url.size(), App::maxReceivers);
    EXPECT_EQ(app().port.last(), sinkPort(last));
    EXPECT_EQ(window->PopupMenuLogsKiwiSelect()->count(), App::maxReceivers);
    EXPECT_FALSE(window->ListboxLogs(last)->isHidden());
    // A message box named ReceiverLimitMessage tells the limit; the test closes it when done.
    auto *message = window->findChild<QMessageBox *>("ReceiverLimitMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->text().contains(QString::number(App::maxReceivers)));
    message->close();
}

TEST_F(Window1Setup, StartupFillShowsTheStoredReceivers)
{
    configureReceivers(3);
    // Receiver 2's save box, the ignore prefix and the period are stored before the window opens,
    // so InitSetup must show them.
    app().doSave[2] = true;
    app().ignoreIP = QStringLiteral("10.0.");
    app().updateSecs = 30;
    open();
    window->InitSetup();
    ListBox *list = window->ListboxSetup();
    ASSERT_EQ(list->rowCount(), 3);
    EXPECT_EQ(list->cellText(2, 0), "127.0.0.1");
    EXPECT_EQ(list->cellText(2, 1), sinkPort(2));
    EXPECT_TRUE(list->cellCheck(2, 2));
    EXPECT_FALSE(list->cellCheck(1, 2));
    EXPECT_EQ(window->PopupMenuLogsKiwiSelect()->currentIndex(), 2);
    EXPECT_EQ(window->PopupMenuSNRsKiwiSelect()->currentIndex(), 2);
    EXPECT_EQ(window->TextFieldIgnoreIP()->text(), "10.0.");
    EXPECT_EQ(window->Timer1()->interval(), 30000);
    // InitSetup chooses the last receiver, index 2, so only log list 2 is shown.
    for (int i = 0; i < App::maxReceivers; ++i)
        EXPECT_EQ(window->ListboxLogs(i)->isHidden(), i != 2) << i;
    // Choosing the first receiver shows its list instead.
    window->PopupMenuLogsKiwiSelect()->setCurrentIndex(0);
    EXPECT_FALSE(window->ListboxLogs(0)->isHidden());
    EXPECT_TRUE(window->ListboxLogs(2)->isHidden());
}

TEST_F(Window1Setup, StartupFillWithoutReceivers)
{
    open();
    window->InitSetup();
    EXPECT_EQ(window->ListboxSetup()->rowCount(), 0);
    EXPECT_EQ(window->PopupMenuLogsKiwiSelect()->count(), 0);
    EXPECT_EQ(window->PopupMenuSNRsKiwiSelect()->count(), 0);
    EXPECT_EQ(window->PopupMenuLogsKiwiSelect()->currentIndex(), -1);
}

TEST_F(Window1Setup, StartupFillRestoresALargeEnoughStoredSize)
{
    struct Case {
        int width;
        int height;
        QSize expected;
    };
    // A stored 1000 by 700 size is kept, while a width of 400, a height of 200 or a zero size each
    // fall back to 866 by 600.
    const Case cases[] = {
        {1000, 700, {1000, 700}},
        {400, 700, {866, 600}},
        {1000, 200, {866, 600}},
        {0, 0, {866, 600}},
    };
    for (const Case &c : cases) {
        resetSettings();
        app().prefsWindowWidth = c.width;
        app().prefsWindowHeight = c.height;
        open();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), hangBoundMs));
        window->InitSetup();
        // The events are handled so the restored size takes effect before it is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(window->contentSize(), c.expected) << c.width << "x" << c.height;
        window.reset();
    }
}
