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

    // Member i of the log lists as the list box class sees it; nullptr when it
    // is some other kind of widget.
    ListBox *logList(int i) const { return qobject_cast<ListBox *>(window->ListboxLogs(i)); }
};

TEST_F(Window1LogLists, TabGoesFromThePopupToTheChosenListAndOnToTheButton)
{
    struct Case {
        int receivers;
        // Receivers chosen one after another on the Logs tab; the last one counts.
        QList<int> chosen;
    };
    const Case cases[] = {
        {3, {2}},    {3, {0}},    {3, {1}},      {3, {2, 0}},
        {3, {0, 2}}, {3, {1, 2, 1}}, {App::maxReceivers, {20}}, {App::maxReceivers, {20, 7}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<int>(c.chosen.begin(), c.chosen.end())));
        openShown(c.receivers);
        clickTab(Window1::LogsPage);
        for (int slot : c.chosen)
            chooseReceiver(slot);
        QWidget *list = window->ListboxLogs(c.chosen.last());
        ASSERT_TRUE(list->isVisible());
        QComboBox *popup = window->PopupMenuLogsKiwiSelect();
        EVENTUALLY_EQ(focused(), popup);

        QTest::keyClick(focused(), Qt::Key_Tab);
        EXPECT_EQ(focused(), list);
        QTest::keyClick(focused(), Qt::Key_Tab);
        EXPECT_EQ(focused(), window->PushButton1());
        // And back the same way.
        QTest::keyClick(focused(), Qt::Key_Backtab);
        EXPECT_EQ(focused(), list);
        QTest::keyClick(focused(), Qt::Key_Backtab);
        EXPECT_EQ(focused(), popup);
        window.reset();
    }
}

TEST_F(Window1LogLists, WithNoListShownTabGoesFromThePopupToTheButton)
{
    openShown(0);
    clickTab(Window1::LogsPage);
    QComboBox *popup = window->PopupMenuLogsKiwiSelect();
    popup->setFocus(Qt::TabFocusReason);
    EVENTUALLY_EQ(focused(), popup);
    QTest::keyClick(focused(), Qt::Key_Tab);
    EXPECT_EQ(focused(), window->PushButton1());
    QTest::keyClick(focused(), Qt::Key_Backtab);
    EXPECT_EQ(focused(), popup);
}

// Checked before the window has shown or handled an event: what the lists
// are, they are from the start.
TEST_F(Window1LogLists, EveryMemberIsAListBoxMadeWithTheWindow)
{
    open();
    ASSERT_EQ(window->ListboxLogsCount(), App::maxReceivers);
    const ListBox *first = logList(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->columnCount(), 1);
    EXPECT_FALSE(first->hasHeading());
    for (int i = 0; i < App::maxReceivers; ++i) {
        SCOPED_TRACE(i);
        const ListBox *list = logList(i);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->objectName(), "ListboxLogs");
        EXPECT_NE(list->model(), nullptr);
        EXPECT_NE(list->selectionModel(), nullptr);
        // A copy takes member 0's settings.
        EXPECT_EQ(list->columnCount(), first->columnCount());
        EXPECT_EQ(list->hasHeading(), first->hasHeading());
        EXPECT_EQ(list->selectionMode(), first->selectionMode());
        EXPECT_EQ(list->focusPolicy(), first->focusPolicy());
        EXPECT_EQ(list->parentWidget(), first->parentWidget());
        // Nothing of the window's reacts to a log list.
        EXPECT_FALSE(list->constructContextualMenu);
        EXPECT_FALSE(list->contextualMenuAction);
        EXPECT_FALSE(list->cellBackgroundPaint);
    }

    // Member 0 is made with the Logs page, between the pop-up and the button;
    // the copies come after all of the page, in the order of their indexes.
    QWidget *page = window->TabPanelMain()->widget(Window1::LogsPage);
    EXPECT_EQ(first->parentWidget(), page);
    QList<QWidget *> made;
    for (QObject *child : page->children()) {
        if (child->isWidgetType())
            made.append(static_cast<QWidget *>(child));
    }
    QList<QWidget *> expected = {window->PopupMenuLogsKiwiSelect(), window->ListboxLogs(0), window->PushButton1()};
    for (int i = 1; i < App::maxReceivers; ++i)
        expected.append(window->ListboxLogs(i));
    EXPECT_EQ(made, expected);
}

TEST_F(Window1LogLists, LinesThatCameWhileTheListWasHiddenAreThereWhenItShows)
{
    openShown(2);
    // Receiver 0's list is hidden (receiver 1 is chosen) and has never shown.
    for (int n = 1; n <= 600; ++n)
        window->AppendLogLine(0, QStringLiteral("line %1").arg(n));
    ListBox *list = logList(0);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isHidden());
    ASSERT_EQ(list->rowCount(), 501);
    EXPECT_EQ(list->cellText(0, 0), "line 100");
    EXPECT_EQ(list->cellText(500, 0), "line 600");
    EXPECT_EQ(list->selectedRow(), 500);

    clickTab(Window1::LogsPage);
    chooseReceiver(0);
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->selectedRow(), 500);
    // The newest line is scrolled into sight.
    EVENTUALLY_TRUE(list->viewport()->rect().contains(list->visualRect(list->model()->index(500, 0))));

    // Later lines go to the shown list, and a bigger window widens it.
    window->AppendLogLine(0, "line 601");
    EXPECT_EQ(list->cellText(500, 0), "line 601");
    EXPECT_EQ(list->selectedRow(), 500);
    window->setContentSize(window->contentSize() + QSize(100, 50));
    EVENTUALLY_EQ(list->width(), 886);
    EXPECT_EQ(list->height(), 520);
}
