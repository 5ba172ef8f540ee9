/*
 * Checks the main window's layout: its title, starting and minimum content size, tab pages, timer,
 * where each control sits and how it follows a resize, the lists' columns and headings, and the
 * Setup page's tab order. The placements table gives each control's rectangle in the central
 * widget at the starting 866 by 600 content size, together with how it grows. expectPlacements
 * shows each control's page in turn and compares where the control really is, found by its object
 * name, with that rectangle after the size change. Each test calls open() before it touches the
 * window.
 */
#include "WindowFixture.h"
#include "support/HangBound.h"

#include <QApplication>
#include <QHeaderView>

namespace {

// One control, found by its object name: the tab page that holds it, its rectangle at the starting
// content size, and how that rectangle follows a change in the window's size.
struct Placement {
    const char *name;
    int page;
    QRect rect;
    // Fixed keeps the rectangle as it is, Both adds the change to its width and height, and
    // WidthOnly adds it to the width alone; the top-left corner never moves.
    enum Growth { Fixed, Both, WidthOnly } growth;
};

// Every control's place in the content area as laid out.
const Placement placements[] = {
    {"ListboxMain", Window1::MainPage, {40, 58, 786, 502}, Placement::Both},
    {"PopupMenuLogsKiwiSelect", Window1::LogsPage, {40, 58, 360, 20}, Placement::Fixed},
    {"PushButton1", Window1::LogsPage, {695, 59, 80, 20}, Placement::Fixed},
    {"PushButtonAddSetupLine", Window1::SetupPage, {40, 58, 80, 20}, Placement::Fixed},
    {"PushButtonUpdateSetup", Window1::SetupPage, {132, 58, 80, 20}, Placement::Fixed},
    {"CheckBoxStatus", Window1::SetupPage, {224, 58, 70, 20}, Placement::Fixed},
    {"Label1", Window1::SetupPage, {367, 58, 66, 20}, Placement::Fixed},
    {"TextFieldIgnoreIP", Window1::SetupPage, {438, 58, 186, 22}, Placement::Fixed},
    {"Label3", Window1::SetupPage, {668, 58, 54, 20}, Placement::Fixed},
    {"TextFieldUpdateRate", Window1::SetupPage, {724, 57, 60, 22}, Placement::Fixed},
    {"Label4", Window1::SetupPage, {796, 58, 30, 20}, Placement::Fixed},
    {"ListboxSetup", Window1::SetupPage, {40, 90, 786, 468}, Placement::Both},
    {"BarGraphClass1", Window1::GraphsPage, {40, 58, 786, 100}, Placement::WidthOnly},
    {"BarGraphTotal", Window1::GraphsPage, {40, 208, 786, 100}, Placement::WidthOnly},
    {"PushButtonEnableAll", Window1::AlarmsPage, {40, 58, 100, 20}, Placement::Fixed},
    {"PushButtonDisableAll", Window1::AlarmsPage, {152, 58, 100, 20}, Placement::Fixed},
    {"PushButtonUpdateAlarms", Window1::AlarmsPage, {654, 58, 80, 20}, Placement::Fixed},
    {"PushButtonAddAlarm", Window1::AlarmsPage, {746, 58, 80, 20}, Placement::Fixed},
    {"ListboxAlarms", Window1::AlarmsPage, {40, 90, 786, 470}, Placement::Both},
    {"TextFieldUsageFilter", Window1::UsagePage, {40, 58, 136, 22}, Placement::Fixed},
    {"PopupMenuUsageBy", Window1::UsagePage, {188, 58, 98, 20}, Placement::Fixed},
    {"PopupMenuUsageKiwis", Window1::UsagePage, {307, 58, 108, 20}, Placement::Fixed},
    {"Label5", Window1::UsagePage, {449, 59, 81, 20}, Placement::Fixed},
    {"TextFieldUsageDate1", Window1::UsagePage, {530, 58, 80, 22}, Placement::Fixed},
    {"Label6", Window1::UsagePage, {619, 59, 15, 20}, Placement::Fixed},
    {"TextFieldUsageDate2", Window1::UsagePage, {639, 58, 80, 22}, Placement::Fixed},
    {"PushButtonGenerateUsage", Window1::UsagePage, {746, 59, 80, 20}, Placement::Fixed},
    {"ListboxUsage", Window1::UsagePage, {40, 92, 786, 468}, Placement::Both},
    {"TextAreaDebug", Window1::DebugPage, {40, 58, 786, 502}, Placement::Both},
    {"Label7", Window1::RankingsPage, {40, 58, 56, 20}, Placement::Fixed},
    {"TextFieldRankingSearch", Window1::RankingsPage, {98, 57, 121, 22}, Placement::Fixed},
    {"PushButtonRankingFindPrev", Window1::RankingsPage, {238, 58, 80, 20}, Placement::Fixed},
    {"PushButtonRankingFindNext", Window1::RankingsPage, {330, 58, 80, 20}, Placement::Fixed},
    {"ListboxRankings", Window1::RankingsPage, {40, 90, 786, 470}, Placement::Both},
    {"PopupMenuSNRsKiwiSelect", Window1::SnrPage, {32, 58, 360, 20}, Placement::Fixed},
    {"PushButtonRefreshSnr", Window1::SnrPage, {404, 59, 80, 20}, Placement::Fixed},
    {"CanvasSnrGraphs", Window1::SnrPage, {20, 90, 826, 490}, Placement::Both},
};

// The rectangle a control should have once the content has grown by dw and dh. For example, with
// dw 100 and dh 50, ListboxMain's {40, 58, 786, 502} becomes {40, 58, 886, 552}, and
// BarGraphClass1's {40, 58, 786, 100} becomes {40, 58, 886, 100}.
QRect expectedAfterGrowth(const Placement &p, int dw, int dh)
{
    switch (p.growth) {
    case Placement::Both:
        return p.rect.adjusted(0, 0, dw, dh);
    case Placement::WidthOnly:
        return p.rect.adjusted(0, 0, dw, 0);
    case Placement::Fixed:
        // A fixed control falls through to its starting rectangle.
        break;
    }
    return p.rect;
}

} // namespace

class Window1Layout : public WindowTest
{
protected:
    // The control's rectangle in the central widget's coordinates. A name with no matching child
    // gives an empty rectangle, so the comparison fails instead of dereferencing null.
    QRect placeOf(const char *name)
    {
        auto *widget = window->findChild<QWidget *>(QString::fromLatin1(name));
        if (!widget)
            return {};
        return QRect(widget->mapTo(window->centralWidget(), QPoint()), widget->size());
    }

    void expectPlacements(int dw, int dh)
    {
        for (const Placement &p : placements) {
            // The control's page is shown and pending events are handled before it is measured, so
            // the page's layout has run.
            showPage(p.page);
            QCoreApplication::processEvents();
            EXPECT_EQ(placeOf(p.name), expectedAfterGrowth(p, dw, dh)) << p.name;
        }
    }
};

TEST_F(Window1Layout, TitleSizesAndPages)
{
    open();
    EXPECT_EQ(window->windowTitle(), "Tarnwick");
    // The tab panel is checked later at {20, 20, 826, 560}, which leaves a 20-point margin on each
    // side: 866 - 40 = 826 and 600 - 40 = 560.
    EXPECT_EQ(window->contentSize(), QSize(866, 600));
    // The minimum keeps the full starting width but only 200 of the height.
    EXPECT_EQ(window->centralWidget()->minimumSize(), QSize(866, 200));
    QTabWidget *tabs = window->TabPanelMain();
    EXPECT_EQ(tabs->objectName(), "TabPanelMain");
    const QStringList captions = {"Main", "Logs", "Setup", "Graphs", "Alarms",
                                  "Usage", "Debug", "Rankings", "SNR"};
    ASSERT_EQ(tabs->count(), captions.size());
    for (int i = 0; i < captions.size(); ++i)
        EXPECT_EQ(tabs->tabText(i), captions.at(i));
    EXPECT_EQ(tabs->currentIndex(), Window1::MainPage);
    EXPECT_EQ(window->Timer1()->objectName(), "Timer1");
    // The timer repeats every 5000 ms and is already running once the window opens.
    EXPECT_EQ(window->Timer1()->interval(), 5000);
    EXPECT_TRUE(window->Timer1()->isActive());
    EXPECT_FALSE(window->Timer1()->isSingleShot());
    EXPECT_EQ(window->GetKiwiListSocket()->objectName(), "GetKiwiListSocket");
    EXPECT_EQ(window->PopupMenuUsageBy()->currentText(), "IP Address");
    EXPECT_EQ(window->PopupMenuUsageBy()->count(), 2);
    EXPECT_EQ(window->BarGraphClass1Count(), 1);
}

TEST_F(Window1Layout, ControlsSitAtTheirPlacesAndFollowTheWindow)
{
    open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), hangBoundMs));
    EXPECT_EQ(placeOf("TabPanelMain"), QRect(20, 20, 826, 560));
    expectPlacements(0, 0);
    // Each receiver's log list has the same rectangle on the Logs page.
    for (int i = 0; i < App::maxReceivers; ++i) {
        showPage(Window1::LogsPage);
        EXPECT_EQ(QRect(window->ListboxLogs(i)->mapTo(window->centralWidget(), QPoint()),
                        window->ListboxLogs(i)->size()),
                  QRect(40, 90, 786, 470));
    }

    // Growing from 866 by 600 to 966 by 650 makes dw 100 and dh 50, so the tab panel becomes 926
    // by 610.
    window->setContentSize(QSize(966, 650));
    QCoreApplication::processEvents();
    EXPECT_EQ(window->contentSize(), QSize(966, 650));
    EXPECT_EQ(placeOf("TabPanelMain"), QRect(20, 20, 926, 610));
    expectPlacements(100, 50);
    // The Alarms list's first column keeps its 80 points; the second takes the rest.
    EXPECT_EQ(window->ListboxAlarms()->columnWidth(0), 80);
    EXPECT_EQ(window->ListboxAlarms()->columnWidth(1),
              window->ListboxAlarms()->viewport()->width() - 80);
    // The resize is remembered in the settings.
    EXPECT_EQ(app().prefsWindowWidth, 966);
    EXPECT_EQ(app().prefsWindowHeight, 650);
}

TEST_F(Window1Layout, CannotShrinkBelowTheMinimum)
{
    open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), hangBoundMs));
    // Both sides of the 500 by 100 request are below the minimum, so the size is held at 866 by
    // 200.
    window->setContentSize(QSize(500, 100));
    QCoreApplication::processEvents();
    EXPECT_EQ(window->contentSize(), QSize(866, 200));
}

TEST_F(Window1Layout, ListsHaveTheirColumnsAndHeadings)
{
    open();
    // A list, the number of columns it must have, and whether it shows a heading row.
    struct Case {
        ListBox *list;
        int columns;
        bool heading;
    };
    const Case cases[] = {
        {window->ListboxMain(), 1, false},  {window->ListboxLogs(0), 1, false},
        {window->ListboxSetup(), 5, true},  {window->ListboxAlarms(), 2, true},
        {window->ListboxUsage(), 2, true},  {window->ListboxRankings(), 4, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.list->columnCount(), c.columns) << c.list->objectName().toStdString();
        EXPECT_EQ(c.list->hasHeading(), c.heading) << c.list->objectName().toStdString();
        // Every list checked here allows only one selected row and draws no grid.
        EXPECT_EQ(c.list->selectionMode(), QAbstractItemView::SingleSelection);
        EXPECT_FALSE(c.list->showGrid());
    }
    const QStringList setupHeadings = {"IP Address", "Port", "Save", "Notify Logon/off",
                                       "Notify Freq Change"};
    for (int c = 0; c < setupHeadings.size(); ++c)
        EXPECT_EQ(window->ListboxSetup()->heading(c), setupHeadings.at(c));
    EXPECT_EQ(window->ListboxAlarms()->columnWidths(), "80,*");
}

TEST_F(Window1Layout, FocusMovesInTheLaidOutOrder)
{
    open();
    window->show();
    // Key presses move focus only in the active window, so the test waits until the window is
    // active.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), hangBoundMs));
    showPage(Window1::SetupPage);
    // Setup page: list, Update, Refresh, Add, Ignore IP, Status.
    QWidget *order[] = {window->ListboxSetup(), window->PushButtonUpdateSetup(),
                        window->TextFieldUpdateRate(), window->PushButtonAddSetupLine(),
                        window->TextFieldIgnoreIP(), window->CheckBoxStatus()};
    // Tab focus starts on the list, the first widget in the expected order.
    order[0]->setFocus(Qt::TabFocusReason);
    // Each step checks where focus is and then presses Tab. Six widgets take five presses, so the
    // loop stops before the last one, which is checked after the loop.
    for (size_t i = 0; i + 1 < std::size(order); ++i) {
        // The check stops the test at the first wrong step and reports that step's index and the
        // name of the widget that has focus.
        ASSERT_EQ(QApplication::focusWidget(), order[i])
            << i << " " << QApplication::focusWidget()->objectName().toStdString();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(QApplication::focusWidget(), order[std::size(order) - 1]);
    // The two graphs never take focus, so Tab passes over them.
    EXPECT_EQ(window->BarGraphTotal()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(window->CanvasSnrGraphs()->focusPolicy(), Qt::NoFocus);
}
