#include "TextAreaLayouts.h"
#include "WindowFixture.h"

#include "mainwindow/BoundedTextArea.h"
#include "platform/TextUtil.h"

#include <QClipboard>
#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>

class Window1LogsEdit : public WindowTest
{
protected:
    QString clipboardText() const { return QGuiApplication::clipboard()->text(); }
};

TEST_F(Window1LogsEdit, ALogListKeepsTheNewest501Lines)
{
    open();
    for (int n = 1; n <= 600; ++n)
        window->AppendLogLine(4, QString::number(n));
    ListBox *list = window->ListboxLogs(4);
    ASSERT_EQ(list->rowCount(), 501);
    EXPECT_EQ(list->cellText(0, 0), "100");
    EXPECT_EQ(list->cellText(500, 0), "600");
    EXPECT_EQ(list->selectedRow(), 500);
    // Hidden lists are filled the same way and no other list is touched.
    EXPECT_TRUE(list->isHidden());
    EXPECT_EQ(window->ListboxLogs(3)->rowCount(), 0);
    // Lines outside the slots go nowhere.
    window->AppendLogLine(App::maxReceivers, "x");
    window->AppendLogLine(-1, "x");
}

TEST_F(Window1LogsEdit, The501stLineRemovesNothingAndThe502ndTheFirst)
{
    open();
    ListBox *list = window->ListboxLogs(0);
    for (int n = 1; n <= 501; ++n)
        window->AppendLogLine(0, QString::number(n));
    EXPECT_EQ(list->rowCount(), 501);
    EXPECT_EQ(list->cellText(0, 0), "1");
    list->setSelectedRow(3);
    window->AppendLogLine(0, "502");
    EXPECT_EQ(list->rowCount(), 501);
    EXPECT_EQ(list->cellText(0, 0), "2");
    EXPECT_EQ(list->selectedRow(), 500);
}

TEST_F(Window1LogsEdit, TestButtonAsksForANotificationFiveSecondsLater)
{
    open();
    EXPECT_FALSE(window->delayedNoteTimer()->isActive());
    window->PushButton1()->click();
    EXPECT_TRUE(window->delayedNoteTimer()->isActive());
    EXPECT_TRUE(window->delayedNoteTimer()->isSingleShot());
    EXPECT_EQ(window->delayedNoteTimer()->interval(), 5000);
}

TEST_F(Window1LogsEdit, CopyAllTextIsEnabledOnTheTabsWithText)
{
    open();
    const QList<int> withText = {Window1::MainPage, Window1::LogsPage, Window1::DebugPage, Window1::RankingsPage};
    for (int page = 0; page < window->TabPanelMain()->count(); ++page) {
        showPage(page);
        EXPECT_EQ(window->copyAllTextEnabled(), withText.contains(page)) << page;
    }
}

TEST_F(Window1LogsEdit, ClearListEmptiesTheChosenListWhicheverTabShows)
{
    configureReceivers(3);
    open();
    window->InitSetup();
    window->AppendLogLine(1, "one");
    window->AppendLogLine(2, "two");
    window->PopupMenuLogsKiwiSelect()->setCurrentIndex(1);
    showPage(Window1::SetupPage);
    window->_EditClearList_Action();
    EXPECT_EQ(window->ListboxLogs(1)->rowCount(), 0);
    EXPECT_EQ(window->ListboxLogs(2)->rowCount(), 1);
    window->AppendLogLine(1, "after");
    EXPECT_EQ(window->ListboxLogs(1)->rowCount(), 1);
}

TEST_F(Window1LogsEdit, WithoutReceiversClearAndCopyDoNothing)
{
    open();
    window->InitSetup();
    window->AppendLogLine(0, "kept");
    window->_EditClearList_Action();
    EXPECT_EQ(window->ListboxLogs(0)->rowCount(), 1);
    QGuiApplication::clipboard()->setText("before");
    showPage(Window1::LogsPage);
    window->_EditCopyAllText_Action();
    EXPECT_EQ(clipboardText(), "before");
}

TEST_F(Window1LogsEdit, CopyAllTextCopiesWhatTheTabShows)
{
    configureReceivers(2);
    open();
    window->InitSetup();
    const QString end = TextUtil::lineEnd();
    window->ListboxMain()->addRow("main a");
    window->ListboxMain()->addRow("");
    window->AppendLogLine(1, "log" + end + "line");
    window->AppendLogLine(0, "other list");
    window->ListboxRankings()->addRow(QStringList{"1", "30", "Name", "http://x/"});
    window->TextAreaDebug()->setPlainText("first" + end + "second" + end);

    struct Case {
        int page;
        QString expected;
    };
    const Case cases[] = {
        {Window1::MainPage, "main a" + end + end},
        {Window1::LogsPage, "logline" + end},
        {Window1::DebugPage, "first" + end + "second" + end},
        {Window1::RankingsPage, "1\t30\tName\thttp://x/" + end},
    };
    for (const Case &c : cases) {
        showPage(c.page);
        QGuiApplication::clipboard()->setText("unchanged");
        window->_EditCopyAllText_Action();
        EXPECT_EQ(clipboardText(), c.expected) << c.page;
    }
    for (int page : {Window1::SetupPage, Window1::GraphsPage, Window1::AlarmsPage, Window1::UsagePage,
                     Window1::SnrPage}) {
        showPage(page);
        QGuiApplication::clipboard()->setText("unchanged");
        window->_EditCopyAllText_Action();
        EXPECT_EQ(clipboardText(), "unchanged") << page;
    }
}

TEST_F(Window1LogsEdit, AnEmptyListCopiesAnEmptyText)
{
    open();
    QGuiApplication::clipboard()->setText("before");
    window->CopyListboxtext(window->ListboxMain());
    EXPECT_EQ(clipboardText(), "");
}

// The Debug tab shown and its area full: every line drops the oldest, and
// the area lays out only the lines it shows and the new one, as a plain-text
// log view does; Copy All Text still gives every kept line with its line end.
TEST_F(Window1LogsEdit, AFullDebugAreaLaysOutOnlyWhatItShows)
{
    open();
    window->show();
    showPage(Window1::DebugPage);
    const auto line = [](int number) {
        QString text = QStringLiteral("line %1").arg(number);
        while (text.size() < BoundedTextArea::keptLineCharacters)
            text += QStringLiteral(" word%1").arg(text.size() % 89);
        return text.left(BoundedTextArea::keptLineCharacters);
    };
    auto *area = window->TextAreaDebug();
    QStringList appended;
    const auto append = [&](int count) {
        for (int i = 0; i < count; ++i) {
            appended.append(line(int(appended.size())));
            window->AppendDebugLine(appended.constLast());
        }
        // What the event loop does next: the posted work, the scroll bar's
        // range (from the document's size), the paint.
        QCoreApplication::sendPostedEvents();
        area->document()->documentLayout()->documentSize();
        area->viewport()->repaint();
    };
    append(300);
    TextAreaLayouts::forget(*area->document());
    const QList<QPointF> placed = TextAreaLayouts::places(*area->document());
    append(3);
    EXPECT_EQ(TextAreaLayouts::outOfView(*area, 4), QList<int>());
    // Each new line dropped the oldest; the others stay where they were.
    const QList<QPointF> placedAfter = TextAreaLayouts::places(*area->document());
    int placedAgain = 0;
    for (qsizetype i = 0; i + 4 < placedAfter.size(); ++i)
        placedAgain += placedAfter.at(i) != placed.at(i + 3) ? 1 : 0;
    EXPECT_EQ(placedAgain, 0);
    EXPECT_NE(qobject_cast<QPlainTextDocumentLayout *>(area->document()->documentLayout()), nullptr);

    const int kept = (BoundedTextArea::keptCharacters - 1) / (BoundedTextArea::keptLineCharacters + 1);
    const QString end = TextUtil::lineEnd();
    window->_EditCopyAllText_Action();
    EXPECT_EQ(clipboardText(), appended.mid(appended.size() - kept).join(end) + end);
}

// The Debug tab behind another, as it is most of a session, its area full:
// a line appended to it has nothing laid out but itself, not even the oldest
// line, which goes next, and the area's scroll range stays (each change of
// it has the area place its scroll bars again). Chosen, the tab shows the
// newest line.
TEST_F(Window1LogsEdit, AFullDebugAreaOnAHiddenTabLaysOutOnlyTheNewLines)
{
    open();
    window->show();
    showPage(Window1::MainPage);
    QPlainTextEdit *area = window->TextAreaDebug();
    TextAreaLayouts::Recorder *recorder = TextAreaLayouts::record(*area);
    const auto line = [](int number) {
        return QStringLiteral("poll %1 of receiver 127.0.0.1:8073 answered").arg(number);
    };
    int number = 0;
    for (; number < BoundedTextArea::keptLines + 10; ++number) {
        window->AppendDebugLine(line(number));
        // The event loop turns now and then, as in the program.
        if (number % 50 == 0)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    ASSERT_FALSE(area->isVisible());
    recorder->take();
    int rangeChanges = 0;
    QObject::connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, area, [&rangeChanges] { ++rangeChanges; });
    QStringList appended;
    for (const int last = number + 3; number < last; ++number) {
        appended.append(line(number));
        window->AppendDebugLine(appended.constLast());
        QCoreApplication::processEvents();
    }
    for (const QString &laidOut : recorder->take())
        EXPECT_TRUE(appended.contains(laidOut)) << "laid out: " << laidOut.toStdString();
    EXPECT_EQ(rangeChanges, 0);

    showPage(Window1::DebugPage);
    QCoreApplication::sendPostedEvents();
    area->viewport()->repaint();
    const QTextBlock lastShown = area->cursorForPosition(QPoint(0, area->viewport()->height() - 1)).block();
    EXPECT_EQ(lastShown.text().isEmpty() ? lastShown.previous().text() : lastShown.text(), appended.constLast());
}
