/*
 * Checks the main window's Edit menu items and its receiver preferences. It checks that the menu
 * bar enables Copy All Text only on the tabs that hold text, that the Edit items are found and
 * dispatched by their object names, and that receivers applied with Update come back after the
 * preferences are written and read. Each test opens a window from the fixture, and the last test
 * opens a second window after the reading.
 */
#include "WindowFixture.h"

#include "app/MainMenuBar.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>

class Window1MenuPrefs : public WindowTest
{
};

TEST_F(Window1MenuPrefs, CopyAllTextItemFollowsTheTab)
{
    open();
    const QList<int> withText = {Window1::MainPage, Window1::LogsPage, Window1::DebugPage, Window1::RankingsPage};
    for (int page = 0; page < window->TabPanelMain()->count(); ++page) {
        showPage(page);
        // The enable pass runs again after each page change, because the item's state is only read
        // after it. Clear List stays enabled on every page, even those without text.
        mainMenuBar().enableMenuItems(window.get());
        ASSERT_NE(window->EditCopyAllText(), nullptr);
        EXPECT_EQ(window->EditCopyAllText()->isEnabled(), withText.contains(page)) << page;
        EXPECT_TRUE(window->EditClearList()->isEnabled()) << page;
    }
}

TEST_F(Window1MenuPrefs, MenuItemsAreFoundByName)
{
    open();
    EXPECT_EQ(window->EditClearList()->objectName(), "EditClearList");
    EXPECT_EQ(window->FileIgnoreFileLocation()->objectName(), "FileIgnoreFileLocation");
    EXPECT_EQ(window->EditCopyAllText(), menuItem("EditCopyAllText"));
}

TEST_F(Window1MenuPrefs, ClearListByItsMenuNameWhileSetupShows)
{
    configureReceivers(2);
    open();
    window->InitSetup();
    window->AppendLogLine(0, "zero");
    window->AppendLogLine(1, "one");
    showPage(Window1::SetupPage);
    // InitSetup leaves the last of the two receivers chosen, so the dispatched item empties list 1
    // and leaves list 0's line, though the Setup tab is shown.
    mainMenuBar().dispatch("EditClearList", window.get());
    EXPECT_EQ(window->ListboxLogs(1)->rowCount(), 0);
    EXPECT_EQ(window->ListboxLogs(0)->rowCount(), 1);
}

TEST_F(Window1MenuPrefs, CopyAllTextByItsMenuName)
{
    open();
    window->ListboxMain()->addRow("row");
    showPage(Window1::MainPage);
    mainMenuBar().dispatch("EditCopyAllText", window.get());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "row\n");
}

TEST_F(Window1MenuPrefs, WhatUpdateAppliedIsWhatTheNextStartShows)
{
    open();
    addSetupRow("127.0.0.1", sinkPort(0));
    // A row with an empty port is not counted, so the checked cell in row 2, column 3 becomes row
    // 1 of the reloaded list.
    addSetupRow("127.0.0.1", "");
    addSetupRow("127.0.0.1", sinkPort(1));
    window->ListboxSetup()->setCellCheck(2, 3, true);
    window->TextFieldUpdateRate()->setText("12");
    window->CheckBoxStatus()->setChecked(true);
    window->PushButtonUpdateSetup()->click();
    window.reset();

    app().WritePrefs();
    resetSettings(false); // the file stays for the reading
    app().ReadPrefs();

    open();
    // The new window takes the rate and the status box from the read preferences by hand before
    // InitSetup fills the list.
    window->TextFieldUpdateRate()->setText(QString::number(app().updateSecs));
    window->CheckBoxStatus()->setChecked(app().prefsCheckStatusAndAlarm);
    window->InitSetup();
    ListBox *list = window->ListboxSetup();
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->cellText(0, 1), sinkPort(0));
    EXPECT_EQ(list->cellText(1, 1), sinkPort(1));
    EXPECT_TRUE(list->cellCheck(1, 3));
    EXPECT_FALSE(list->cellCheck(0, 3));
    EXPECT_EQ(window->TextFieldUpdateRate()->text(), "12");
    EXPECT_TRUE(window->CheckBoxStatus()->isChecked());
    // The 12 seconds give a 12000 ms period.
    EXPECT_EQ(window->Timer1()->interval(), 12000);
    EXPECT_EQ(window->PopupMenuLogsKiwiSelect()->currentIndex(), 1);
}
