/*
 * Drives the S/N graph window and its canvas against a fake receiver that serves an hourly history
 * on /snr. Each test starts from the fixture's receiver with 24 samples, then either opens an
 * SnrGraphWindow, whose init fetches the history through the canvas's socket, or calls that
 * socket's get directly on a bare canvas. Replies arrive through the event loop, so results are
 * awaited with EVENTUALLY. Only after that is the canvas painted with grab, which builds the chart
 * the pointer read-out needs. The read-out writes the date and value under the pointer into the
 * title of the canvas's parent, and puts back the plain title when the pointer leaves the plot
 * area.
 */
#include "app/MainMenuBar.h"
#include "platform/chart/ChartTime.h"
#include "platform/chart/XYChart.h"
#include "rankings/SnrGraphWindow.h"
#include "rankings/SnrGraphingClass.h"
#include "rankings/SnrSocket.h"
#include "support/FakeReceiver.h"
#include "support/FakeReceiverSnr.h"
#include "support/HangBound.h"
#include "support/ImagePixels.h"
#include "support/RoundTrip.h"
#include "support/ScopedTimeZone.h"
#include "support/SlowLinkGate.h"

#include <QImage>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// End of the served history, on the local clock; samples are stamped hourly back from it, so with
// 24 samples the first is stamped 10:00 on 6 March.
const QDateTime historyEnd(QDate(2024, 3, 7), QTime(9, 0), Qt::LocalTime);

// Gives every band of every sample the same level, so a test can tell which reply was drawn from
// any one band's value.
QList<FakeReceiverSnr::Sample> flatHistory(int hours, int level)
{
    QList<FakeReceiverSnr::Sample> samples = FakeReceiverSnr::history(historyEnd, hours);
    for (FakeReceiverSnr::Sample &s : samples)
        s.snr.fill(level);
    return samples;
}

// Starts the fake receiver before each test and serves the 24-hour history on it; a failed start
// ends the test at once. Tests may serve another history or set an override on the same receiver.
class SnrGraph : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kiwi.start());
        FakeReceiverSnr::serve(kiwi, FakeReceiverSnr::history(historyEnd, 24));
    }

    // Uses the port the fake receiver was given, so tests never depend on a fixed port.
    QString kiwiUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(kiwi.port()); }

    FakeReceiver kiwi;
};

} // namespace

TEST_F(SnrGraph, WindowShowsTheReceiversHistoryAndPointerReadOut)
{
    QPointer<SnrGraphWindow> window = new SnrGraphWindow;
    SnrGraphingClass *canvas = window->CanvasSnrGraphs();
    EXPECT_EQ(window->windowTitle(), "Untitled");
    EXPECT_EQ(canvas->objectName(), "CanvasSnrGraphs");
    EXPECT_EQ(canvas->theParent, window.data());

    window->init(kiwiUrl());
    EXPECT_EQ(window->windowTitle(), kiwiUrl());
    // The history arrives asynchronously after init; exactly one /snr request is expected, and the
    // samples come oldest first.
    EVENTUALLY_EQ(canvas->snrArray.size(), 24);
    EXPECT_EQ(kiwi.requestCount("/snr"), 1);
    EXPECT_EQ(canvas->snrArray.first().dateString, FakeReceiverSnr::stamp(historyEnd.addSecs(-23 * 3600)));

    // The chart fills the window and shows its curves.
    EXPECT_EQ(canvas->size(), QSize(600, 400));
    // Painting is what builds the chart c, so grab must come before c is checked or the pointer is
    // moved.
    const QImage shown = canvas->grab().toImage();
    ASSERT_TRUE(canvas->c);
    // More than 50 pixels of the curve colour shows that curves were drawn, without depending on
    // their exact shape.
    EXPECT_GT(pixelsOf(shown, qRgb(0xFF, 0x9A, 0x00)), 50);

    // Pointer over the plot area: the title gains the date and the value.
    canvas->Event_MouseMove(60, 30);
    // Expects the title to be the address, then the date and minute under the pointer in
    // MM/dd/yyyy HH:mm, then the top-edge reading of 50.0 dB.
    const QRegularExpression readOut(QStringLiteral("^%1 (\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d) 50\\.0 dB$")
                                         .arg(QRegularExpression::escape(kiwiUrl())));
    const QRegularExpressionMatch match = readOut.match(window->windowTitle());
    ASSERT_TRUE(match.hasMatch()) << window->windowTitle().toStdString();
    const QDateTime at = QDateTime::fromString(match.captured(1), QStringLiteral("MM/dd/yyyy HH:mm"));
    // The leftmost column may lie before the first sample, so only a range is checked: not after
    // 10:00 on 6 March and not before 09:00 on 5 March.
    EXPECT_LE(at, historyEnd.addSecs(-23 * 3600));
    EXPECT_GE(at, historyEnd.addDays(-2));

    // y 300 is the bottom edge and still inside. A value that rounds to zero tenths is written
    // ".0", so the title ends " .0 dB".
    canvas->Event_MouseMove(300, 300);
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(" .0 dB"))) << window->windowTitle().toStdString();
    // x 59 is one column left of the plot area, so the title goes back to the plain address.
    canvas->Event_MouseMove(59, 100);
    EXPECT_EQ(window->windowTitle(), kiwiUrl());
    canvas->Event_MouseMove(100, 100);
    // Leaving the canvas restores the title, even from a point inside the plot area.
    canvas->Event_MouseExit();
    EXPECT_EQ(window->windowTitle(), kiwiUrl());
    window->close();
    // The window is deleted on close, but later through the event loop; the QPointer turns null
    // once it is gone.
    EVENTUALLY_TRUE(window.isNull());
}

// The time axis counts the local clock's fields. Under the pointer the
// title names the date and hour the axis shows there, on both sides of a
// change of the clock, whichever side of it today lies on.
TEST_F(SnrGraph, ReadOutNamesTheHourTheAxisShowsAcrossAClockChange)
{
    // Sets the process time zone for this test only; every local time below, including the served
    // stamps, is read in it.
    const ScopedTimeZone berlin("Europe/Berlin");
    const struct {
        const char *change;
        QDate day; // clocks go forward at 02:00, back at 03:00
        const char *before;
        const char *after;
    } changes[] = {
        {"spring", QDate(2024, 3, 31), "03/31/2024 00:", "03/31/2024 05:"},
        {"autumn", QDate(2024, 10, 27), "10/27/2024 00:", "10/27/2024 05:"},
    };
    // With 12 samples ending 08:00 on the change day, the first sample is stamped 21:00 the
    // evening before.
    for (const auto &change : changes) {
        SCOPED_TRACE(change.change);
        // One sample an hour from the evening before to 08:00.
        FakeReceiverSnr::serve(kiwi, FakeReceiverSnr::history(QDateTime(change.day, QTime(8, 0), Qt::LocalTime), 12));
        QPointer<SnrGraphWindow> window = new SnrGraphWindow;
        SnrGraphingClass *canvas = window->CanvasSnrGraphs();
        window->init(kiwiUrl());
        EVENTUALLY_EQ(canvas->snrArray.size(), 12);
        // Paints once, so that chart c exists and getXValue can map columns to axis values.
        canvas->grab();

        // Hour 0 lies before the change and hour 5 after it; only the date and hour are checked,
        // because the minute of the chosen column depends on the scale.
        for (const auto &[hour, shown] : {std::pair{0, change.before}, std::pair{5, change.after}}) {
            // (10, 10) is outside the plot area, which resets the title between the two readings.
            QTest::mouseMove(canvas, QPoint(10, 10));
            EXPECT_EQ(window->windowTitle(), kiwiUrl()) << "outside the plot area";
            // The column whose axis value is nearest half past the hour, on
            // the chart of the last paint.
            ASSERT_TRUE(canvas->c);
            const XYChart &chart = *canvas->c;
            // The axis value of hh:30 on that day's local clock; the column nearest it must read
            // as that hour.
            const double wanted = ChartTime::chartTime(change.day.year(), change.day.month(), change.day.day(), hour, 30);
            // Scans every column of the plot area, from x 60 to width - 20. The strict comparison
            // keeps the leftmost column when two are equally near.
            int column = 60;
            for (int x = 60; x <= canvas->width() - 20; ++x) {
                if (std::abs(chart.getXValue(x) - wanted) < std::abs(chart.getXValue(column) - wanted))
                    column = x;
            }
            // Uses a real mouse event rather than calling Event_MouseMove, so the widget's own
            // event path produces the read-out.
            QTest::mouseMove(canvas, QPoint(column, 100));
            EXPECT_TRUE(window->windowTitle().startsWith(kiwiUrl() + u' ' + QLatin1String(shown)))
                << window->windowTitle().toStdString() << ", wanted " << shown;
        }
        window->close();
        EVENTUALLY_TRUE(window.isNull());
    }
}

// A canvas without a window; the holder stands in as the parent whose title the read-out writes.
TEST_F(SnrGraph, EachReplyReplacesTheSamplesAndAnEmptyOneBlanksTheChart)
{
    SnrGraphingClass canvas;
    canvas.resize(600, 400);
    QWidget holder;
    holder.setWindowTitle(QStringLiteral("Holder"));
    canvas.theParent = &holder;

    // A pointer movement before any chart saves the title and changes nothing.
    canvas.Event_MouseMove(100, 100);
    // The parent's title is stored even though no chart exists yet.
    EXPECT_EQ(canvas.parentTitle, "Holder");
    EXPECT_EQ(holder.windowTitle(), "Holder");

    // Calls the socket directly with the full /snr address, bypassing any window's init.
    canvas.theSocket->get(kiwiUrl() + "/snr");
    EVENTUALLY_EQ(canvas.snrArray.size(), 24);
    canvas.grab();
    ASSERT_TRUE(canvas.c);

    // Serving 3 flat samples shows that each reply replaces the list: the count goes from 24 to 3
    // and is not added to it.
    FakeReceiverSnr::serve(kiwi, flatHistory(3, 40));
    canvas.theSocket->get(kiwiUrl() + "/snr");
    EVENTUALLY_EQ(canvas.snrArray.size(), 3);
    // snr20000_30000 is the sixth band of a sample; with a flat history it holds the same level as
    // every other band.
    EXPECT_EQ(canvas.snrArray.at(0).snr20000_30000, 40);

    // A 404 whose body is an HTML page yields no samples, so the list ends empty.
    FakeReceiver::Response errorPage;
    errorPage.status = 404;
    errorPage.body = "<html>Not Found</html>";
    kiwi.setOverride("/snr", errorPage);
    canvas.theSocket->get(kiwiUrl() + "/snr");
    EVENTUALLY_TRUE(canvas.snrArray.isEmpty());
    const QImage blank = canvas.grab().toImage();
    // Blank means no curve pixels at all on the repainted canvas.
    EXPECT_EQ(pixelsOf(blank, qRgb(0xFF, 0x9A, 0x00)), 0);
    // The last chart stays for the read-out.
    ASSERT_TRUE(canvas.c);
    canvas.Event_MouseMove(100, 100);
    // The kept chart still maps the point, so the title gains a read-out after the saved "Holder"
    // title.
    EXPECT_TRUE(holder.windowTitle().startsWith(QStringLiteral("Holder "))) << holder.windowTitle().toStdString();
}

// A second receiver whose reply is held at the gate until the test releases it, so the order of
// the two replies can be forced.
TEST_F(SnrGraph, OnlyTheReplyForTheReceiverAskedForLastIsDrawn)
{
    FakeReceiver slowKiwi;
    ASSERT_TRUE(slowKiwi.start());
    SlowLinkGate late;
    FakeReceiver::Response slow;
    slow.body = FakeReceiverSnr::body(flatHistory(5, 11));
    slow.slowLink = SlowLink{-1, false, &late, true};
    slowKiwi.setOverride("/snr", slow);
    FakeReceiverSnr::serve(kiwi, flatHistory(2, 42));

    SnrGraphingClass canvas;
    QSignalSpy pages(canvas.theSocket, &HttpSocket::pageReceived);
    // The address has no scheme; the socket fetches it all the same.
    canvas.theSocket->get(QStringLiteral("127.0.0.1:%1/snr").arg(slowKiwi.port()));
    // held() reaching 1 means the slow reply has been produced and is waiting at the gate.
    EVENTUALLY_EQ(late.held(), 1);
    // The slow receiver's answer has come, but the user picks the other
    // receiver before the chart has read it.
    ASSERT_TRUE(late.releaseIntoOpenLinks());
    const QString fastUrl = QStringLiteral("127.0.0.1:%1/snr").arg(kiwi.port());
    // The new request is made before the event loop has handled the released reply, so that reply
    // is the one that must be given up.
    canvas.theSocket->get(fastUrl);
    ASSERT_TRUE(roundTrip(slowKiwi.port())); // what had come has been handled
    // Five samples would mean the given-up reply from the slow receiver was drawn.
    ASSERT_NE(canvas.snrArray.size(), 5) << "the answer given up was drawn";
    EVENTUALLY_EQ(canvas.snrArray.size(), 2);
    EVENTUALLY_TRUE(late.allEnded());
    // pageReceived fires once only, for the fast receiver; the reply that was given up never
    // reaches the canvas.
    ASSERT_EQ(pages.size(), 1);
    ASSERT_EQ(canvas.snrArray.size(), 2);
    // snr0_30000 is the first band; 42 is the fast receiver's flat level, not the slow one's 11.
    EXPECT_EQ(canvas.snrArray.at(0).snr0_30000, 42);
}

TEST_F(SnrGraph, AWindowClosedWhileItsRequestIsOutstandingReceivesNothing)
{
    SlowLinkGate late;
    FakeReceiver::Response slow;
    slow.body = FakeReceiverSnr::body(flatHistory(5, 11));
    slow.slowLink = SlowLink{-1, false, &late, true};
    kiwi.setOverride("/snr", slow);

    QPointer<SnrGraphWindow> window = new SnrGraphWindow;
    // Watches the canvas's socket so the test can see it deleted along with the window.
    QPointer<HttpSocket> socket = window->CanvasSnrGraphs()->theSocket;
    window->init(kiwiUrl());
    // The request is out and its reply is being held, so the window is closed with the reply not
    // yet read.
    EVENTUALLY_EQ(late.held(), 1);
    // The answer has come, but the user closes the window before it is read.
    ASSERT_TRUE(late.releaseIntoOpenLinks());
    window->close();
    EVENTUALLY_TRUE(window.isNull());
    // The socket must be gone once the window is, even though its reply was still in flight.
    EXPECT_TRUE(socket.isNull()) << "the request outlives its window";
    EVENTUALLY_TRUE(late.allEnded());

    // A window opened again draws the receiver's history.
    kiwi.clearOverride("/snr");
    QPointer<SnrGraphWindow> again = new SnrGraphWindow;
    again->init(kiwiUrl());
    EVENTUALLY_EQ(again->CanvasSnrGraphs()->snrArray.size(), 24);
    again->close();
    EVENTUALLY_TRUE(again.isNull());
}

TEST_F(SnrGraph, CloseCommandClosesOnlyTheGraphWindowInFront)
{
    QPointer<SnrGraphWindow> first = new SnrGraphWindow;
    QPointer<SnrGraphWindow> second = new SnrGraphWindow;
    first->init(kiwiUrl());
    second->init(kiwiUrl());
    // Both windows carry the same title, so the close command has to pick its window by the widget
    // given, not by its title.
    EXPECT_EQ(first->windowTitle(), second->windowTitle());
    // Every graph window uses the one shared FileClose menu item, bound to Ctrl+W.
    EXPECT_EQ(first->FileClose(), menuItem(QStringLiteral("FileClose")));
    EXPECT_EQ(first->FileClose()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));

    // Dispatching with the second window as the one in front closes only that window and reports
    // that the command was handled.
    EXPECT_TRUE(mainMenuBar().dispatch(QStringLiteral("FileClose"), second));
    EVENTUALLY_TRUE(second.isNull());
    EXPECT_FALSE(first.isNull());

    QWidget otherWindow;
    // A window that is not a graph window does not handle the command, and no graph window is
    // closed.
    EXPECT_FALSE(mainMenuBar().dispatch(QStringLiteral("FileClose"), &otherWindow));
    EXPECT_FALSE(first.isNull());
    first->close();
    EVENTUALLY_TRUE(first.isNull());
}

TEST_F(SnrGraph, ChartFollowsTheWindowSizeWithinItsLimits)
{
    SnrGraphWindow window;
    // The window lives on the stack, so deletion on close is turned off.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(window.minimumSize(), QSize(64, 64));
    EXPECT_EQ(window.maximumSize(), QSize(32000, 32000));
    window.resize(900, 700);
    // The canvas follows the central widget once layout has run, which happens through the event
    // loop.
    EVENTUALLY_EQ(window.CanvasSnrGraphs()->size(), window.centralWidget()->size());
    EXPECT_EQ(window.CanvasSnrGraphs()->width(), 900);
    window.resize(10, 10);
    // A resize below the minimum is held at 64 by 64, or at the minimum size hint where that is
    // larger.
    EXPECT_EQ(window.size(), QSize(64, 64).expandedTo(window.minimumSizeHint()));
}
