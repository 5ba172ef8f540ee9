#include "WindowFixture.h"
#include "support/HangBound.h"

#include <QApplication>
#include <QTabBar>

class Window1LogLists : public WindowTest
{
protected:
    // Opens the window with n receivers, shows it and makes it the active one.
    void openShown(int receivers)
    {
        configureReceivers(receivers);
        open();
        window->InitSetup();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Clicks a tab's caption, as the user chooses a page.
    void clickTab(int page)
    {
        QTabBar *bar = window->TabPanelMain()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
        EVENTUALLY_EQ(window->TabPanelMain()->currentIndex(), page);
    }

    // Chooses a receiver in the Logs tab's pop-up with the arrow keys.
    void chooseReceiver(int slot)
    {
        QComboBox *popup = window->PopupMenuLogsKiwiSelect();
        popup->setFocus(Qt::TabFocusReason);
        while (popup->currentIndex() > slot)
            QTest::keyClick(popup, Qt::Key_Up);
        while (popup->currentIndex() < slot)
            QTest::keyClick(popup, Qt::Key_Down);
    }

    QWidget *focused() const { return QApplication::focusWidget(); }
};

TEST_F(Window1LogLists, TabGoesFromThePopupToTheChosenListAndOnToTheButton)
{
    // Receivers chosen one after another on the Logs tab; the last one counts.
    const QList<QList<int>> choices = {{2}, {0}, {1}, {2, 0}, {0, 2}, {1, 2, 1}};
    for (const QList<int> &chosen : choices) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<int>(chosen.begin(), chosen.end())));
        openShown(3);
        clickTab(Window1::LogsPage);
        for (int slot : chosen)
            chooseReceiver(slot);
        LogListBox *list = window->ListboxLogs(chosen.last());
        ASSERT_TRUE(list->isVisible());
        QComboBox *popup = window->PopupMenuLogsKiwiSelect();
        EVENTUALLY_EQ(focused(), popup);

        QTest::keyClick(focused(), Qt::Key_Tab);
        EXPECT_EQ(focused(), list->madeView());
        QTest::keyClick(focused(), Qt::Key_Tab);
        EXPECT_EQ(focused(), window->PushButton1());
        // And back the same way.
        QTest::keyClick(focused(), Qt::Key_Backtab);
        EXPECT_EQ(focused(), list->madeView());
        QTest::keyClick(focused(), Qt::Key_Backtab);
        EXPECT_EQ(focused(), popup);
        window.reset();
    }
}

TEST_F(Window1LogLists, EveryListIsThereByNameBeforeItsViewIsMade)
{
    openShown(2);
    const QList<LogListBox *> named = window->findChildren<LogListBox *>(QStringLiteral("ListboxLogs"));
    ASSERT_EQ(named.size(), App::maxReceivers);
    for (int i = 0; i < App::maxReceivers; ++i) {
        EXPECT_TRUE(named.contains(window->ListboxLogs(i))) << i;
        EXPECT_EQ(window->ListboxLogs(i)->parentWidget(), window->PushButton1()->parentWidget()) << i;
        // Nothing on the Logs tab has shown yet.
        EXPECT_EQ(window->ListboxLogs(i)->madeView(), nullptr) << i;
    }
    // Only the shown list gets a view.
    clickTab(Window1::LogsPage);
    EXPECT_NE(window->ListboxLogs(1)->madeView(), nullptr);
    for (int i = 0; i < App::maxReceivers; ++i) {
        if (i != 1)
            EXPECT_EQ(window->ListboxLogs(i)->madeView(), nullptr) << i;
    }
}

TEST_F(Window1LogLists, LinesThatCameWhileTheListWasNeverShownAppearWhenItShows)
{
    openShown(2);
    // Receiver 0's list is hidden (receiver 1 is chosen) and has never shown.
    for (int n = 1; n <= 600; ++n)
        window->AppendLogLine(0, QStringLiteral("line %1").arg(n));
    LogListBox *list = window->ListboxLogs(0);
    ASSERT_EQ(list->madeView(), nullptr);

    clickTab(Window1::LogsPage);
    chooseReceiver(0);
    ListBox *view = list->madeView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isVisible());
    EXPECT_EQ(view->geometry(), list->rect());
    ASSERT_EQ(view->rowCount(), 501);
    EXPECT_EQ(view->cellText(0, 0), "line 100");
    EXPECT_EQ(view->cellText(500, 0), "line 600");
    EXPECT_EQ(view->selectedRow(), 500);
    // The newest line is scrolled into sight.
    EVENTUALLY_TRUE(view->viewport()->rect().contains(view->visualRect(view->model()->index(500, 0))));

    // Later lines go straight to the view, and a bigger window widens it.
    window->AppendLogLine(0, "line 601");
    EXPECT_EQ(view->cellText(500, 0), "line 601");
    EXPECT_EQ(view->selectedRow(), 500);
    window->setContentSize(window->contentSize() + QSize(100, 50));
    EVENTUALLY_EQ(view->geometry(), list->rect());
    EXPECT_EQ(list->width(), 886);
}
