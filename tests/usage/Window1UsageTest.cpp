#include "../mainwindow/WindowFixture.h"
#include "UsageFixture.h"

#include "app/App.h"
#include "polling/ConnectionLog.h"
#include "usage/BarChart.h"
#include "support/HangBound.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTabBar>
#include <QPlainTextEdit>

#include <numeric>

#include <sys/stat.h>

namespace {

void writeRecords(qint64 slot, const QByteArray &bytes)
{
    QFile file(ConnectionLog::recordFilePath(slot));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void removeRecords()
{
    for (qint64 slot = 0; slot < App::maxReceivers; ++slot)
        QFile::remove(ConnectionLog::recordFilePath(slot));
}

class UsageWindowTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        removeRecords();
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        removeRecords();
    }

    // The table as "key = usage" lines, sorted (the row order is free).
    QStringList table() const
    {
        QStringList rows;
        for (const QStringList &cells : window->ListboxUsage()->allCellTexts())
            rows << cells.value(0) + " = " + cells.value(1);
        rows.sort();
        return rows;
    }

    void generate(int by, int kiwi, const QString &from = {}, const QString &to = {}, const QString &filter = {})
    {
        window->PopupMenuUsageBy()->setCurrentIndex(by);
        window->PopupMenuUsageKiwis()->setCurrentIndex(kiwi);
        window->TextFieldUsageDate1()->setText(from);
        window->TextFieldUsageDate2()->setText(to);
        window->TextFieldUsageFilter()->setText(filter);
        QTest::mouseClick(window->PushButtonGenerateUsage(), Qt::LeftButton);
    }
};

TEST_F(UsageWindowTest, ReceiverMenuListsAllThenEveryAddress)
{
    setReceivers({"127.0.0.1", "127.0.0.2"}, {sinkPort(0), sinkPort(1)});
    open();
    QComboBox *menu = window->PopupMenuUsageKiwis();
    ASSERT_EQ(menu->count(), 3);
    EXPECT_EQ(menu->itemText(0), "All");
    EXPECT_EQ(menu->itemText(2), "127.0.0.2");
    EXPECT_EQ(menu->currentIndex(), 0);
}

TEST_F(UsageWindowTest, GenerateFillsTheTableFromTheChosenFiles)
{
    configureReceivers(2);
    writeRecords(0, UsageFixture::slot0());
    writeRecords(1, UsageFixture::slot1());
    open();

    generate(0, 0); // by address, all receivers
    EXPECT_EQ(window->ListboxUsage()->heading(0), "IP Address");
    EXPECT_EQ(window->ListboxUsage()->heading(1), "Usage");
    EXPECT_EQ(table(), QStringList({"10.0.0.1 = 00003758 seconds    1.04 hours",
                                    "10.0.0.2 = 00003598 seconds    59.97 minutes",
                                    "172.16.0.4 = 00000000 seconds    0 seconds",
                                    "192.168.5.10 = 00000000 seconds    0 seconds"}));

    generate(1, 1, "2024-03-07", "2024-03-08"); // by name, receiver 0, one day
    EXPECT_EQ(window->ListboxUsage()->heading(0), "User Name");
    EXPECT_EQ(table(), QStringList({"alice = 00000158 seconds    2.63 minutes",
                                    "bob = 00003598 seconds    59.97 minutes",
                                    "dave = 00000000 seconds    0 seconds"}));

    generate(1, 2, "2024-03-08"); // receiver 1 has nothing after that day
    EXPECT_TRUE(table().isEmpty());
    EXPECT_EQ(window->ListboxUsage()->heading(1), "Usage");

    generate(0, 0, {}, {}, "0.0.");
    EXPECT_EQ(table().size(), 2);
}

TEST_F(UsageWindowTest, NoReceiversOrNoFilesGiveAnEmptyTable)
{
    open();
    generate(0, 0);
    EXPECT_TRUE(table().isEmpty());
    EXPECT_EQ(window->ListboxUsage()->heading(0), "IP Address");

    configureReceivers(1);
    app().numberOfKiwiSDR = 1;
    generate(1, 0);
    EXPECT_TRUE(table().isEmpty());
    EXPECT_EQ(window->ListboxUsage()->heading(0), "User Name");
}

// One receiver's records replaced by a pipe: the others still count, and the
// Debug tab names the file that could not be read.
TEST_F(UsageWindowTest, PipeInPlaceOfARecordFileIsSkippedAndReported)
{
    configureReceivers(2);
    writeRecords(0, UsageFixture::slot0());
    ASSERT_EQ(::mkfifo(QFile::encodeName(ConnectionLog::recordFilePath(1)).constData(), 0600), 0);
    open();
    generate(1, 1);
    const QStringList firstOnly = table();
    ASSERT_FALSE(firstOnly.isEmpty());
    window->TextAreaDebug()->clear();
    generate(1, 0);
    EXPECT_EQ(table(), firstOnly);
    EXPECT_TRUE(window->TextAreaDebug()->toPlainText().contains("Could not read " + ConnectionLog::recordFilePath(1)));
}

// The Debug tab's lines that say lines of the slot's file were passed over.
QStringList skippedNotes(Window1 &window, qint64 slot)
{
    QStringList notes;
    const QString file = ConnectionLog::recordFilePath(slot);
    for (const QString &line : window.TextAreaDebug()->toPlainText().split(QLatin1Char('\n'))) {
        if (line.startsWith("Skipped ") && line.contains(file))
            notes << line;
    }
    return notes;
}

// The one line a press or redraw gives for the slot's file, `times` over.
QStringList tooLongNotes(qint64 slot, int lines, int times)
{
    const QString note = QStringLiteral("Skipped %1 %2 of %3: longer than 16028 bytes, the longest tuning record")
                             .arg(lines)
                             .arg(lines == 1 ? "line" : "lines")
                             .arg(ConnectionLog::recordFilePath(slot));
    return QStringList(times, note);
}

// Records of a 1 MB name (a file written before names were cut, or edited
// by hand) and others from just over the longest record to 40 KB: each press
// shows the records around them, and says once per file how many it left out.
TEST_F(UsageWindowTest, TooLongLinesAreLeftOutAndReportedOncePerFileAndClick)
{
    configureReceivers(2);
    const double d = UsageFixture::day0();
    writeRecords(0, UsageFixture::slot0()
                        + UsageFixture::record(4, QByteArray(1024 * 1024, 'm'), "10.0.0.66", d + 100, d + 200)
                        + UsageFixture::record(4, QByteArray(16'100, 'n'), "10.0.0.67", d + 300, d + 400)
                        + UsageFixture::slot1());
    writeRecords(1, UsageFixture::record(5, QByteArray(40'000, 'k'), "10.0.0.77", d, d + 9000)
                        + UsageFixture::slot1()
                        + UsageFixture::record(5, QByteArray(20'000, 'j'), "10.0.0.78", d, d + 9000));
    open();
    for (const int clicks : {1, 2}) {
        generate(1, 0); // by name, all receivers
        EXPECT_EQ(table(), QStringList({"alice = 00007358 seconds    2.04 hours",
                                        "bob = 00003598 seconds    59.97 minutes",
                                        "carol = 00000000 seconds    0 seconds",
                                        "dave = 00000000 seconds    0 seconds"}));
        EXPECT_EQ(skippedNotes(*window, 0), tooLongNotes(0, 2, clicks));
        EXPECT_EQ(skippedNotes(*window, 1), tooLongNotes(1, 2, clicks));
    }
}

class GraphsWindowTest : public UsageWindowTest
{
protected:
    // 14:37 UTC on the day after the fixture's day.
    QDateTime now = QDateTime(QDate(2024, 3, 8), QTime(14, 37), Qt::UTC);

    Window1 &openWithClock()
    {
        open();
        window->setGraphsClock([this] { return now; });
        window->show();
        return *window;
    }

    static bool isNoData(const QImage &picture)
    {
        return picture == BarChart::noDataPicture(picture.size());
    }
};

TEST_F(GraphsWindowTest, FirstShowingBuildsOneViewPerReceiverAndTheTotal)
{
    configureReceivers(3);
    writeRecords(0, UsageFixture::slot0());
    writeRecords(2, UsageFixture::slot1());
    openWithClock();
    EXPECT_FALSE(window->graphsInitDone);
    window->TabPanelMain()->setCurrentIndex(Window1::GraphsPage);
    ASSERT_TRUE(window->graphsInitDone);
    EXPECT_EQ(window->numberOfGraphs, 3);

    const QRect first = window->BarGraphClass1(0)->geometry();
    for (int i = 0; i < 3; ++i) {
        const QRect view = window->BarGraphClass1(i)->geometry();
        EXPECT_EQ(view.top(), first.top() + i * 102) << i;
        EXPECT_EQ(view.size(), first.size()) << i;
    }
    const QRect total = window->BarGraphTotal()->geometry();
    EXPECT_EQ(total.top(), first.top() + 306);
    EXPECT_EQ(total.height(), 200);
    EXPECT_TRUE(window->BarGraphTotal()->isVisible());

    EXPECT_FALSE(isNoData(window->BarGraphClass1(0)->thePicture));
    EXPECT_TRUE(isNoData(window->BarGraphClass1(1)->thePicture));
    EXPECT_EQ(window->totalData.size(), 144);
    // Scale 1 begins at 15:00 the day before: of the fixture only carol's
    // record, just after midnight (bin 54), lies inside it.
    EXPECT_EQ(window->totalData.at(54), 1);
    EXPECT_EQ(std::accumulate(window->totalData.cbegin(), window->totalData.cend(), 0.0), 1.0);
}

TEST_F(GraphsWindowTest, SpaceCyclesTheTimeScaleAndEveryKeyRedraws)
{
    configureReceivers(2);
    writeRecords(0, UsageFixture::slot0());
    openWithClock();
    window->TabPanelMain()->setCurrentIndex(Window1::GraphsPage);
    ASSERT_EQ(window->timeScale, 1);

    const std::pair<QString, qint64> presses[] = {{" ", 2}, {"a", 2}, {" ", 3}, {" ", 1}};
    for (const auto &[key, scale] : presses) {
        window->BarGraphClass1(0)->thePicture = QImage();
        EXPECT_FALSE(window->TabPanelMain_KeyDown(key));
        EXPECT_EQ(window->timeScale, scale);
        EXPECT_FALSE(window->BarGraphClass1(0)->thePicture.isNull()) << key.toStdString();
    }
    // Scale 2 shows the fixture's day: receiver 0 has users in it.
    window->TabPanelMain_KeyDown(" ");
    EXPECT_EQ(window->timeScale, 2);
    EXPECT_EQ(window->totalData.size(), 168);
    EXPECT_GT(std::accumulate(window->totalData.cbegin(), window->totalData.cend(), 0.0), 0.0);
    EXPECT_TRUE(window->BarGraphTotal()->isVisible()); // two receivers, one with a file
}

// Keys typed into a control are that control's: only keys that reach the
// tab panel itself (its tab bar has the focus, or no control took them)
// change the time scale and redraw the charts.
TEST_F(GraphsWindowTest, OnlyKeysReachingTheTabPanelChangeTheGraphs)
{
    configureReceivers(2);
    writeRecords(0, UsageFixture::slot0());
    openWithClock();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), hangBoundMs));
    window->TabPanelMain()->setCurrentIndex(Window1::GraphsPage);
    ASSERT_EQ(window->timeScale, 1);

    // Typed into the Usage filter, into a list's cell editor, and on a
    // pop-up menu (whose space opens it).
    window->TabPanelMain()->setCurrentIndex(Window1::UsagePage);
    window->BarGraphClass1(0)->thePicture = QImage();
    QLineEdit *filter = window->TextFieldUsageFilter();
    filter->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), filter);
    QTest::keyClicks(filter, " a b");
    EXPECT_EQ(filter->text(), " a b");

    window->TabPanelMain()->setCurrentIndex(Window1::AlarmsPage);
    ListBox *alarms = window->ListboxAlarms();
    const int row = alarms->addRow(QString());
    alarms->setFocus();
    alarms->edit(alarms->model()->index(row, 1));
    QWidget *editor = QApplication::focusWidget();
    ASSERT_TRUE(editor && alarms->isAncestorOf(editor));
    QTest::keyClicks(editor, "7000 7100");
    QTest::keyClick(editor, Qt::Key_Return); // commits from the event loop
    EXPECT_TRUE(QTest::qWaitFor([&] { return alarms->cellText(row, 1) == "7000 7100"; }, hangBoundMs));

    window->TabPanelMain()->setCurrentIndex(Window1::UsagePage);
    QComboBox *by = window->PopupMenuUsageBy();
    by->setFocus();
    QTest::keyClick(by, Qt::Key_Space);
    by->hidePopup();

    EXPECT_EQ(window->timeScale, 1);
    EXPECT_TRUE(window->BarGraphClass1(0)->thePicture.isNull()) << "the charts were redrawn";

    // The space bar on the tab panel itself still cycles the scale.
    window->TabPanelMain()->setCurrentIndex(Window1::GraphsPage);
    QTabBar *tabs = window->TabPanelMain()->tabBar();
    window->TabPanelMain()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), tabs);
    QTest::keyClick(tabs, Qt::Key_Space);
    EXPECT_EQ(window->timeScale, 2);
    EXPECT_FALSE(window->BarGraphClass1(0)->thePicture.isNull());
}

// Too-long records in range of the charts, one in one file and three in the
// other: a key in the tab panel redraws from the records around them, and
// each redraw says once per file how many it left out.
TEST_F(GraphsWindowTest, KeyRedrawLeavesOutTooLongLinesAndReportsThemOncePerFile)
{
    configureReceivers(2);
    const double d = UsageFixture::day0();
    // Scale 1 begins at 15:00 on the fixture's day: 20:00 is bin 30, 21:40
    // bin 40, 01:00 bin 60; carol's record of slot 0 lies in bin 54.
    writeRecords(0, UsageFixture::slot0()
                        + UsageFixture::record(5, QByteArray(1024 * 1024, 'm'), "10.0.0.66", d + 72000, d + 72300));
    writeRecords(1, UsageFixture::record(6, QByteArray(40'000, 'k'), "10.0.0.77", d + 78000, d + 78300)
                        + UsageFixture::record(6, QByteArray(16'100, 'n'), "10.0.0.78", d + 78000, d + 78300)
                        + UsageFixture::record(2, "erin", "10.0.0.5", d + 90000, d + 90300)
                        + UsageFixture::record(6, QByteArray(300'000, 'j'), "10.0.0.79", d + 80000, d + 80300));
    openWithClock();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), hangBoundMs));
    window->TabPanelMain()->setCurrentIndex(Window1::GraphsPage);
    window->TextAreaDebug()->clear();
    QTabBar *tabs = window->TabPanelMain()->tabBar();
    window->TabPanelMain()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), tabs);

    for (const int redraws : {1, 2}) {
        window->totalData.clear();
        QTest::keyClick(tabs, Qt::Key_PageDown);
        ASSERT_EQ(window->totalData.size(), 144);
        EXPECT_EQ(window->totalData.at(54), 1);
        EXPECT_EQ(window->totalData.at(60), 1);
        EXPECT_EQ(std::accumulate(window->totalData.cbegin(), window->totalData.cend(), 0.0), 2.0);
        EXPECT_EQ(skippedNotes(*window, 0), tooLongNotes(0, 1, redraws));
        EXPECT_EQ(skippedNotes(*window, 1), tooLongNotes(1, 3, redraws));
    }
}

TEST_F(GraphsWindowTest, NoFilesHideTheTotalAndOneReceiverNeverShowsIt)
{
    configureReceivers(2);
    openWithClock();
    window->TabPanelMain()->setCurrentIndex(Window1::GraphsPage);
    EXPECT_TRUE(window->totalData.isEmpty());
    EXPECT_FALSE(window->BarGraphTotal()->isVisible());
    EXPECT_TRUE(isNoData(window->BarGraphClass1(0)->thePicture));

    app().numberOfKiwiSDR = 1;
    writeRecords(0, UsageFixture::slot0());
    window->MakeGraphs();
    EXPECT_EQ(window->totalData.size(), 144);
    EXPECT_FALSE(window->BarGraphTotal()->isVisible());
}

TEST_F(GraphsWindowTest, ResizingRedrawsAtTheNewWidthAndKeepsTheStack)
{
    configureReceivers(2);
    writeRecords(0, UsageFixture::slot0());
    writeRecords(1, UsageFixture::slot1());
    openWithClock();
    window->TabPanelMain()->setCurrentIndex(Window1::GraphsPage);
    const QRect before = window->BarGraphClass1(1)->geometry();
    const QRect totalBefore = window->BarGraphTotal()->geometry();
    for (const int grow : {100, 200}) {
        window->setContentSize(window->contentSize() + QSize(grow, 50));
        QCoreApplication::processEvents();
        BarGraphClass *second = window->BarGraphClass1(1);
        EXPECT_EQ(second->width(), window->BarGraphClass1(0)->width());
        EXPECT_EQ(second->y(), before.y()) << grow;
        EXPECT_EQ(window->BarGraphTotal()->y(), totalBefore.y()) << grow;
        EXPECT_EQ(window->BarGraphTotal()->height(), 200) << grow;
        EXPECT_EQ(second->thePicture.width(), second->width());
    }
}

// The user looks at the charts, goes back to Main, changes the window's size
// there and comes back: every view, the total one included, is drawn at the
// window's present size, without a key press.
TEST_F(GraphsWindowTest, ResizeOnAnotherTabRedrawsEveryViewAtThePresentSize)
{
    configureReceivers(3);
    writeRecords(0, UsageFixture::slot0());
    writeRecords(1, UsageFixture::slot1());
    openWithClock();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), hangBoundMs));
    QTabBar *tabs = window->TabPanelMain()->tabBar();
    const auto clickTab = [&](int page) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        return window->TabPanelMain()->currentIndex() == page;
    };
    ASSERT_TRUE(clickTab(Window1::GraphsPage));
    ASSERT_TRUE(window->BarGraphTotal()->isVisible());

    for (const QSize change : {QSize(300, 50), QSize(-150, 0)}) {
        SCOPED_TRACE(change.width());
        ASSERT_TRUE(clickTab(Window1::MainPage));
        window->setContentSize(window->contentSize() + change);
        QCoreApplication::processEvents();
        ASSERT_TRUE(clickTab(Window1::GraphsPage));
        QCoreApplication::processEvents();
        // 40 points in from either side of the window.
        const int width = window->contentSize().width() - 80;
        QList<const BarGraphClass *> views = {window->BarGraphTotal()};
        for (int i = 0; i < window->numberOfGraphs; ++i)
            views.append(window->BarGraphClass1(i));
        for (const BarGraphClass *view : std::as_const(views)) {
            SCOPED_TRACE(view->accessibleName().toStdString());
            EXPECT_EQ(view->width(), width);
            EXPECT_EQ(view->thePicture.width(), view->width());
            EXPECT_EQ(view->thePicture.height(), view->height());
        }
    }
}

} // namespace
