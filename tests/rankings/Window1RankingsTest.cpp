/*
 * Exercises the Rankings tab of the main window against a fake ranking server. Choosing the tab
 * always downloads the list again, and the rows are ranked by S/N, with the user's own receivers
 * tagged and filled in the highlight colour. A search field and its buttons select matching rows,
 * while a double-click or the row menu opens a receiver only when its address is a web address.
 * Opened addresses are caught by the UrlCatcher rather than opened, and graph windows appear as
 * top-level windows found by graphWindows. The fixture points the list address at its own server
 * and, after each test, deletes any graph windows left open and restores the run's address.
 */
#include "mainwindow/WindowFixture.h"
#include "rankings/SnrGraphWindow.h"
#include "rankings/SnrGraphingClass.h"
#include "support/FakeRankingServer.h"
#include "support/FakeReceiver.h"
#include "support/FakeReceiverSnr.h"
#include "support/HangBound.h"
#include "support/RightClick.h"
#include "support/ScopedTestCaTrust.h"
#include "support/StalledNameServer.h"
#include "support/TestCertificates.h"
#include "support/TestRunAddresses.h"
#include "support/UrlCatcher.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPointer>

namespace {

// The list shows the first of these rows while it loads, and all three once an empty reply has
// come.
const QStringList statusRows = {"Getting rankings...", "Got KiwiSDR List",
                                "If the list does not update, please try again"};

// Counts visible graph windows among the top-level widgets; those already closed or hidden are
// left out.
QList<SnrGraphWindow *> graphWindows()
{
    QList<SnrGraphWindow *> windows;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *graph = qobject_cast<SnrGraphWindow *>(w); graph && graph->isVisible())
            windows << graph;
    }
    return windows;
}

class RankingsTab : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Set after the base SetUp, so every choice of the tab fetches from this test's server.
        Window1::setRankingListUrlForTesting(server.url());
    }

    void TearDown() override
    {
        // Graph windows are top-level and owned by nothing in the fixture, so they are deleted
        // here before the list address is restored.
        for (SnrGraphWindow *w : graphWindows())
            delete w;
        Window1::setRankingListUrlForTesting(TestRunAddresses::rankingListUrl);
        WindowTest::TearDown();
    }

    ListBox *list() const { return window->ListboxRankings(); }

    QStringList column(int c) const
    {
        QStringList texts;
        for (int row = 0; row < list()->rowCount(); ++row)
            texts << list()->cellText(row, c);
        return texts;
    }

    // Chooses the Rankings tab as the user does (from another tab).
    void chooseRankings()
    {
        // Showing another page first makes the next index a real change of tab, which is what
        // starts a download.
        showPage(Window1::MainPage);
        window->TabPanelMain()->setCurrentIndex(Window1::RankingsPage);
    }

    void chooseAndWaitForList()
    {
        // Waits for one more request than before, then for the list to leave its loading state:
        // either empty or no longer showing the loading row.
        const qsizetype before = server.requestCount();
        chooseRankings();
        EVENTUALLY_EQ(server.requestCount(), before + 1);
        EVENTUALLY_TRUE(list()->rowCount() == 0 || list()->cellText(0, 0) != statusRows.first());
    }

    // Double-clicks a row with the mouse.
    void doubleClickRow(int row)
    {
        // Clicks the middle of the row's first cell, then double-clicks it, as a user's pointer
        // would.
        const QPoint at = list()->visualRect(list()->model()->index(row, 0)).center();
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, at);
    }

    // Right-clicks a row and picks the menu entry with the keyboard.
    void chooseFromRowMenu(int row, const QString &entry)
    {
        const QPoint at = list()->visualRect(list()->model()->index(row, 0)).center();
        // Marks the entry whose text matches and presses Return to choose it; Escape closes the
        // menu when no entry matches.
        answerRightClick(list()->viewport(), at, [&entry](QMenu &menu) {
            for (QAction *action : menu.actions()) {
                if (action->text() == entry)
                    menu.setActiveAction(action);
            }
            QTest::keyClick(&menu, menu.activeAction() ? Qt::Key_Return : Qt::Key_Escape);
        });
    }

    FakeRankingServer server;
    // Records opened addresses for the http and file schemes. Because file is caught too, a file
    // address missing from opened shows that the window refused it.
    UrlCatcher recorder{{QStringLiteral("http"), QStringLiteral("file")}};
};

} // namespace

TEST_F(RankingsTab, ChoosingTheTabFillsTheListRankedBySnrAndMarksOwnReceivers)
{
    open();
    // Own receivers are matched by name regardless of case: "my kiwi" marks the "My Kiwi" row.
    window->KiwiSDR[4].name = QStringLiteral("my kiwi");
    server.setEntries({{"a", "Alpha", "http://alpha.example:8073", "12"},
                       {"b", "My Kiwi", "http://mine.example:8073", "31"},
                       {"c", "Charlie", "http://charlie.example:8073", "20.5"},
                       {"d", "Delta", "http://delta.example:8073", ""}});
    // With the reply held, the tab shows only the loading row, with only the first column given
    // width, and the raw list text stays empty.
    server.setHold(true);
    chooseRankings();
    EXPECT_EQ(column(0), QStringList({"Getting rankings..."}));
    EXPECT_EQ(list()->columnWidths(), "*,0,0,0");
    EXPECT_TRUE(window->kiwiSdrListString.isEmpty());
    EVENTUALLY_EQ(server.requestCount(), 1);

    server.setHold(false);
    // The new choice makes a second request whose reply is not held.
    chooseAndWaitForList();
    // Ranked by S/N, highest first: 31, 20.5, 12. An empty S/N shows as 0 dB and ranks last.
    const QList<QStringList> expected = {
        {"1", "31 dB", "My Kiwi", "http://mine.example:8073"},
        {"2", "20.5 dB", "Charlie", "http://charlie.example:8073"},
        {"3", "12 dB", "Alpha", "http://alpha.example:8073"},
        {"4", "0 dB", "Delta", "http://delta.example:8073"},
    };
    EXPECT_EQ(list()->allCellTexts(), expected);
    EXPECT_EQ(list()->columnWidths(), "70,70,*,0");
    // Only the own receiver's row carries the tag 1; other rows carry no tag.
    EXPECT_EQ(list()->rowTag(0), QVariant(1));
    for (int row = 1; row < 4; ++row)
        EXPECT_FALSE(list()->rowTag(row).isValid()) << row;
    // The raw reply is kept as text alongside the rows.
    EXPECT_TRUE(window->kiwiSdrListString.contains("\"name\":\"Charlie\""));

    // Every choice of the tab downloads the list again.
    server.setEntries({{"e", "Echo", "http://echo.example:8073", "5"}});
    // A third choice means a third request, and the rows are replaced by the new list.
    chooseAndWaitForList();
    EXPECT_EQ(column(2), QStringList({"Echo"}));
    EXPECT_EQ(server.requestCount(), 3);
}

// The list on https, from a name server that answers its name once and
// never again: choosing the tab looks the name up once and fills the list,
// over a connection whose certificate is checked against the name.
TEST_F(RankingsTab, ListOverHttpsIsFetchedWithTheProgramsOneLookup)
{
    // Trusts the test certificate authority and answers names through a server that replies once
    // per name and then stalls, so any second lookup would hang.
    const ScopedTestCaTrust trust;
    const StalledNameServer names;
    FakeRankingServer secure(TestCertificates::secureTest());
    secure.setEntries({{"a", "Alpha", "http://alpha.example:8073", "12"}, {"b", "Bravo", "http://bravo.example:8073", "31"}});
    Window1::setRankingListUrlForTesting(secure.urlFor(QStringLiteral("once-rankings.secure.test")));
    open();
    chooseRankings();
    EVENTUALLY_EQ(column(2), QStringList({"Bravo", "Alpha"}));
    EXPECT_EQ(secure.requestCount(), 1);
    // One lookup, and none still hanging: the name is looked up once, and that answer serves the
    // connection.
    EXPECT_EQ(names.lookups(QStringLiteral("once-rankings.secure.test")), 1);
    EXPECT_EQ(names.hanging(), 0);
}

// A list server whose certificate is not accepted: the list stays as it
// was started, and the Debug tab says why, every time the tab is chosen.
TEST_F(RankingsTab, UntrustedListServerLeavesADebugLineThatSaysWhy)
{
    const ScopedTestCaTrust trust;
    const StalledNameServer names;
    const struct {
        const char *name;
        // The certificate each case presents, and the Debug line it is expected to produce.
        LocalHttpServer::TlsIdentity identity;
        const char *line;
    } cases[] = {
        {"self-signed", TestCertificates::untrusted(),
         "Rankings list download failed: no secure connection: The certificate is self-signed, and untrusted"},
        {"for another name", TestCertificates::otherName(),
         "Rankings list download failed: no secure connection: The host name did not match any of the valid hosts "
         "for this certificate"},
    };
    open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        window->TextAreaDebug()->clear();
        FakeRankingServer refused(c.identity);
        refused.setEntries({{"a", "Alpha", "http://alpha.example:8073", "12"}});
        Window1::setRankingListUrlForTesting(refused.urlFor(QStringLiteral("secure.test")));
        // Each choice of the tab adds one more Debug line, so the count checked equals the number
        // of choices so far.
        for (int choice = 1; choice <= 2; ++choice) {
            chooseRankings();
            EVENTUALLY_EQ(window->TextAreaDebug()->toPlainText().count(QLatin1String(c.line)), choice);
            EXPECT_EQ(column(0), QStringList({"Getting rankings..."}));
        }
        // The secure connection fails before any request is read, so the server counts none.
        EXPECT_EQ(refused.requestCount(), 0);
    }
}

// A list cut short at 40 % shows none of its rows, and the Debug tab says
// it was cut short: over https without a length, closed under the TLS
// connection (no close_notify), and with a length promised and not sent.
TEST_F(RankingsTab, ListCutShortShowsNoRowsAndSaysSo)
{
    const ScopedTestCaTrust trust;
    const StalledNameServer names;
    QList<FakeRankingServer::Entry> entries;
    for (int i = 1; i <= 50; ++i)
        entries.append({QString::number(i), QStringLiteral("Receiver %1").arg(i),
                        QStringLiteral("http://r%1.example:8073").arg(i), QString::number(i)});
    const QByteArray list = FakeRankingServer::listBody(entries);
    // Integer arithmetic keeps the first two fifths of the body, enough to cut the list inside a
    // row.
    const QByteArray part = list.left(list.size() * 2 / 5);
    const struct {
        const char *name;
        QByteArray raw;
        bool closeUnderTls;
        const char *line;
    } cases[] = {
        {"no length, closed without close_notify", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + part, true,
         "Rankings list download failed: the reply was cut short: the connection ended before the whole body came"},
        {"length promised",
         "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(list.size()) + "\r\nConnection: close\r\n\r\n"
             + part,
         false, "Rankings list download failed: the reply was cut short: the connection ended before the whole body came"},
    };
    open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        window->TextAreaDebug()->clear();
        FakeRankingServer secure(TestCertificates::secureTest());
        secure.setRawReply(c.raw, c.closeUnderTls);
        Window1::setRankingListUrlForTesting(secure.urlFor(QStringLiteral("secure.test")));
        chooseRankings();
        EVENTUALLY_EQ(window->TextAreaDebug()->toPlainText().count(QLatin1String(c.line)), 1);
        // A cut-short list leaves the loading row in place rather than showing the part that came.
        EXPECT_EQ(column(0), QStringList({"Getting rankings..."}));
    }
}

TEST_F(RankingsTab, EmptyAndUselessRepliesEndInTheirStates)
{
    open();
    // An empty body gives the three status rows, still in the one-column layout.
    server.setBody("");
    chooseRankings();
    EVENTUALLY_EQ(list()->rowCount(), 3);
    EXPECT_EQ(column(0), statusRows);
    EXPECT_EQ(list()->columnWidths(), "*,0,0,0");

    // A body with no entries gives no rows, but in the four-column layout of a received list.
    server.setBody("<html><body>502 Bad Gateway</body></html>\n");
    chooseAndWaitForList();
    EXPECT_EQ(list()->rowCount(), 0);
    EXPECT_EQ(list()->columnWidths(), "70,70,*,0");
}

TEST_F(RankingsTab, OwnReceiversArePaintedInTheHighlightColour)
{
    open();
    // The last receiver slot counts too, and "MINE" still matches the row named "mine".
    window->KiwiSDR[App::maxReceivers - 1].name = QStringLiteral("MINE");
    server.setEntries({{"a", "Other", "http://other.example", "30"}, {"b", "mine", "http://mine.example", "10"}});
    chooseAndWaitForList();
    ASSERT_EQ(list()->rowCount(), 2);

    QImage cell(40, 16, QImage::Format_RGB32);
    cell.fill(Qt::white);
    QPainter g(&cell);
    // For rows that are not own receivers, the paint returns false and leaves the cell untouched,
    // still white.
    EXPECT_FALSE(window->ListboxRankings_CellBackgroundPaint(&g, 0, 1, cell.rect()));
    EXPECT_FALSE(window->ListboxRankings_CellBackgroundPaint(&g, 2, 1, cell.rect()));
    EXPECT_EQ(cell.pixel(20, 8), qRgb(255, 255, 255));
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(window->ListboxRankings_CellBackgroundPaint(&g, 1, c, cell.rect())) << c;
    g.end();
    EXPECT_EQ(cell.pixel(0, 0), qRgb(208, 208, 255));
    EXPECT_EQ(cell.pixel(39, 15), qRgb(208, 208, 255));

    // And the list really draws it behind the row.
    list()->resize(500, 200);
    const QImage shown = list()->viewport()->grab().toImage();
    const QRect second = list()->visualRect(list()->model()->index(1, 2));
    // Samples one pixel above the bottom of the name cell, away from its text; the mask drops the
    // alpha byte.
    EXPECT_EQ(shown.pixel(second.center() + QPoint(0, second.height() / 2 - 1)) & 0xFFFFFF, 0xD0D0FFu);
}

// A click selects the row; an own receiver's row keeps its fill, any other
// row shows the selection.
TEST_F(RankingsTab, SelectedOwnReceiverKeepsItsFill)
{
    open();
    window->KiwiSDR[3].name = QStringLiteral("mine");
    server.setEntries({{"a", "Other", "http://other.example", "30"}, {"b", "mine", "http://mine.example", "10"}});
    chooseAndWaitForList();
    ASSERT_EQ(list()->rowCount(), 2);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    // A point of the row's name cell that its short text leaves empty.
    const auto emptyPointOf = [this](int row) {
        const QRect cell = list()->visualRect(list()->model()->index(row, 2));
        return QPoint(cell.right() - 4, cell.center().y());
    };
    const auto shownAt = [this](const QPoint &at) {
        return list()->viewport()->grab().toImage().pixel(at) & 0xFFFFFFu;
    };
    const QRgb fill = 0xD0D0FFu;
    const QRgb plain = shownAt(emptyPointOf(0));

    // Selecting the own row keeps its fill rather than showing the selection colour.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, emptyPointOf(1));
    ASSERT_EQ(list()->selectedRow(), 1);
    EXPECT_EQ(shownAt(emptyPointOf(1)), fill);

    // After selecting another row, that row differs both from its plain look and from the fill,
    // and the own row keeps its fill.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, emptyPointOf(0));
    ASSERT_EQ(list()->selectedRow(), 0);
    const QRgb selected = shownAt(emptyPointOf(0));
    EXPECT_NE(selected, plain) << "another row shows the selection";
    EXPECT_NE(selected, fill);
    EXPECT_EQ(shownAt(emptyPointOf(1)), fill);
}

TEST_F(RankingsTab, SearchSelectsTheNthMatchWithPrevAndNext)
{
    open();
    server.setEntries({{"1", "Hamburg", "http://h.example", "40"},
                       {"2", "Berlin", "http://b.example", "30"},
                       {"3", "GRAHAM", "http://g.example", "20"},
                       {"4", "Cheltenham", "http://c.example", "10"}});
    chooseAndWaitForList();

    // "ham" matches rows 0, 2 and 3 regardless of case, but not Berlin; typing selects the first
    // match, search number 0.
    window->TextFieldRankingSearch()->setText("ham");
    EXPECT_EQ(list()->selectedRow(), 0);
    window->PushButtonRankingFindNext()->click();
    EXPECT_EQ(list()->selectedRow(), 2);
    window->PushButtonRankingFindNext()->click();
    EXPECT_EQ(list()->selectedRow(), 3);
    // The search number keeps counting past the last match while the selection stays on it: three
    // matches and two extra clicks leave it at 4.
    window->PushButtonRankingFindNext()->click(); // past the last match
    window->PushButtonRankingFindNext()->click();
    EXPECT_EQ(list()->selectedRow(), 3);
    EXPECT_EQ(window->rankingSearchNumber, 4);
    // Back from 4, number 3 finds no match and keeps row 3; 2 selects row 3 again, and only 1
    // reaches row 2.
    window->PushButtonRankingFindPrev()->click();
    window->PushButtonRankingFindPrev()->click();
    EXPECT_EQ(list()->selectedRow(), 3);
    window->PushButtonRankingFindPrev()->click();
    EXPECT_EQ(list()->selectedRow(), 2);
    for (int i = 0; i < 4; ++i)
        window->PushButtonRankingFindPrev()->click();
    // Prev stops at 0, the first match, however often it is clicked.
    EXPECT_EQ(window->rankingSearchNumber, 0);
    EXPECT_EQ(list()->selectedRow(), 0);

    // Emptying the field keeps the search; a text nobody has keeps the selection.
    window->TextFieldRankingSearch()->clear();
    EXPECT_EQ(window->rankingsSearchString, "ham");
    window->PushButtonRankingFindNext()->click();
    // Next from number 0 goes to 1, the second match, row 2.
    EXPECT_EQ(list()->selectedRow(), 2);
    list()->setSelectedRow(1);
    window->TextFieldRankingSearch()->setText("zzz");
    EXPECT_EQ(list()->selectedRow(), 1);
    // Typing narrows from the first match again.
    window->TextFieldRankingSearch()->setText("b");
    EXPECT_EQ(list()->selectedRow(), 0);
    window->TextFieldRankingSearch()->setText("be");
    EXPECT_EQ(list()->selectedRow(), 1);
}

TEST_F(RankingsTab, DoubleClickOpensOnlyWebAddresses)
{
    open();
    server.setEntries({{"1", "Web", "http://kiwi.example:8073", "30"}, {"2", "File", "file:///etc/passwd", "20"}});
    chooseAndWaitForList();

    // With no row selected, a double-click opens nothing.
    list()->setSelectedRow(-1);
    window->ListboxRankings_DoubleClick();
    EXPECT_TRUE(recorder.opened.isEmpty());

    list()->setSelectedRow(0);
    // Emitting the list's signal runs the same handler a double-click does.
    emit list()->rowDoubleClicked(0);
    EXPECT_EQ(recorder.opened, QList<QUrl>({QUrl("http://kiwi.example:8073")}));

    list()->setSelectedRow(1);
    emit list()->rowDoubleClicked(1);
    EXPECT_EQ(recorder.opened.size(), 1);
    // The refused file address is named in the Debug tab.
    EXPECT_TRUE(window->TextAreaDebug()->toPlainText().contains("file:///etc/passwd"));
}

TEST_F(RankingsTab, ContextualMenuOpensAGraphWindowPerChoice)
{
    FakeReceiver kiwi;
    ASSERT_TRUE(kiwi.start());
    FakeReceiverSnr::serve(kiwi, FakeReceiverSnr::history(QDateTime::currentDateTime(), 12));
    const QString kiwiUrl = QStringLiteral("http://127.0.0.1:%1").arg(kiwi.port());
    open();
    window->resize(900, 700);
    server.setEntries({{"1", "Local", kiwiUrl, "30"}, {"2", "Bad", "javascript:alert(1)", "20"}});
    chooseAndWaitForList();

    const QRect first = list()->visualRect(list()->model()->index(0, 0));
    // Over a row, the menu offers entry 3, and the row is remembered as the contextual row; below
    // the last row no entries are offered.
    EXPECT_EQ(list()->contextualMenuItems(first.center().x(), first.center().y()), QList<int>({3}));
    EXPECT_EQ(window->contextualRow, 0);
    EXPECT_TRUE(list()->contextualMenuItems(10, list()->viewport()->height() - 2).isEmpty());
    QMenu menu;
    // Building the menu for row -1 fails and clears the contextual row, so entry 3 then opens no
    // graph.
    EXPECT_FALSE(window->ListboxRankings_ConstructContextualMenu(&menu, -1, 5));
    EXPECT_EQ(window->contextualRow, -1);
    EXPECT_FALSE(window->ListboxRankings_ContextualMenuAction(3));
    EXPECT_TRUE(graphWindows().isEmpty());

    list()->contextualMenuItems(first.center().x(), first.center().y());
    // Each choice opens its own graph window, and each window makes its own /snr request.
    EXPECT_FALSE(list()->chooseContextualMenuItem(3));
    EXPECT_FALSE(list()->chooseContextualMenuItem(3));
    const QList<SnrGraphWindow *> windows = graphWindows();
    ASSERT_EQ(windows.size(), 2);
    for (SnrGraphWindow *w : windows) {
        EXPECT_EQ(w->windowTitle(), kiwiUrl);
        EVENTUALLY_EQ(w->CanvasSnrGraphs()->snrArray.size(), 12);
    }
    EXPECT_EQ(kiwi.requestCount("/snr"), 2);

    // A row whose address is no web address opens nothing.
    const QRect second = list()->visualRect(list()->model()->index(1, 0));
    // The javascript: row offers the entry too, but choosing it opens no window.
    list()->contextualMenuItems(second.center().x(), second.center().y());
    list()->chooseContextualMenuItem(3);
    EXPECT_EQ(graphWindows().size(), 2);
}


// An address without a scheme is fetched and opened over plain http.
TEST_F(RankingsTab, AddressesWithoutASchemeOpenAndGraphOverHttp)
{
    FakeReceiver kiwi;
    ASSERT_TRUE(kiwi.start());
    FakeReceiverSnr::serve(kiwi, FakeReceiverSnr::history(QDateTime::currentDateTime(), 5));
    const QString bare = QStringLiteral("127.0.0.1:%1").arg(kiwi.port());
    open();
    window->resize(900, 700);
    window->show();
    server.setEntries({{"1", "Bare", bare, "30"}, {"2", "Bad", "javascript:alert(1)", "20"}});
    chooseAndWaitForList();
    showPage(Window1::RankingsPage);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), hangBoundMs));

    doubleClickRow(0);
    EXPECT_EQ(recorder.opened, QList<QUrl>({QUrl("http://" + bare)}));
    doubleClickRow(1);
    EXPECT_EQ(recorder.opened.size(), 1);

    // The graph window keeps the bare address as its title and fetches its history over http.
    chooseFromRowMenu(0, QStringLiteral("S/N Ratio Graph"));
    ASSERT_EQ(graphWindows().size(), 1);
    EXPECT_EQ(graphWindows().at(0)->windowTitle(), bare);
    EVENTUALLY_EQ(graphWindows().at(0)->CanvasSnrGraphs()->snrArray.size(), 5);
    EXPECT_EQ(kiwi.requestCount("/snr"), 1);
    chooseFromRowMenu(1, QStringLiteral("S/N Ratio Graph"));
    EXPECT_EQ(graphWindows().size(), 1);
}

// A list whose texts are far longer than any receiver's: the rows show
// their start with a mark, an address cut so is refused by the double-click
// and the graph, and the Debug line that says so carries no more than the
// row shows.
TEST_F(RankingsTab, LongTextsReachTheRowsAndTheDebugAreaCut)
{
    const QString longName(100'000, u'n');
    const QString longOtherScheme = QStringLiteral("ftp://") + QString(100'000, u'a');
    const QString longWebAddress = QStringLiteral("http://kiwi.example:8073/") + QString(2'000, u'p');
    open();
    window->resize(900, 700);
    window->show();
    server.setEntries({{"1", longName, longOtherScheme, "30"}, {"2", "Long web address", longWebAddress, "20"}});
    chooseAndWaitForList();
    showPage(Window1::RankingsPage);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), hangBoundMs));

    const auto shown = [&](int row, int column) { return list()->model()->index(row, column).data().toString(); };
    // Each long text keeps its first 1024 characters and then names its full length: the web
    // address is 25 characters of prefix plus 999 p's, out of 2025.
    EXPECT_EQ(shown(0, 2), QString(1024, u'n') + QStringLiteral("... (100000 characters)"));
    EXPECT_EQ(shown(0, 3), QStringLiteral("ftp://") + QString(1018, u'a') + QStringLiteral("... (100006 characters)"));
    EXPECT_EQ(shown(1, 3), QStringLiteral("http://kiwi.example:8073/") + QString(999, u'p')
                               + QStringLiteral("... (2025 characters)"));

    const QStringList expectedDebug = {QStringLiteral("Not opened, not a web address: ") + shown(0, 3),
                                       QStringLiteral("Not opened, not a web address: ") + shown(1, 3),
                                       QStringLiteral("No graph, not a web address: ") + shown(0, 3),
                                       QStringLiteral("No graph, not a web address: ") + shown(1, 3)};
    // Even the cut web address is refused, because the text the row shows is what gets checked.
    doubleClickRow(0);
    doubleClickRow(1);
    chooseFromRowMenu(0, QStringLiteral("S/N Ratio Graph"));
    chooseFromRowMenu(1, QStringLiteral("S/N Ratio Graph"));
    EXPECT_TRUE(recorder.opened.isEmpty());
    EXPECT_TRUE(graphWindows().isEmpty());
    const QStringList debug = window->TextAreaDebug()->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    // The last four Debug lines carry the addresses exactly as the rows show them, never the full
    // texts.
    EXPECT_EQ(debug.mid(debug.size() - 4), expectedDebug);
}

// A list with CR LF lines keeps the closing quote on its addresses; they are
// not refused, only fail to load as any unreachable receiver does.
TEST_F(RankingsTab, AddressesOfACrLfListAreNotRefused)
{
    open();
    window->resize(900, 700);
    window->show();
    // Every line of the list body ends in CR LF.
    server.setBody(FakeRankingServer::listBody({{"1", "Crlf", "http://127.0.0.1:9", "30"}}).replace("\n", "\r\n"));
    chooseAndWaitForList();
    showPage(Window1::RankingsPage);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), hangBoundMs));
    // The address keeps its closing quote, and it still counts as a web address, so the graph
    // window opens under that title.
    ASSERT_EQ(list()->cellText(0, 3), QStringLiteral("http://127.0.0.1:9\""));
    chooseFromRowMenu(0, QStringLiteral("S/N Ratio Graph"));
    ASSERT_EQ(graphWindows().size(), 1);
    EXPECT_EQ(graphWindows().at(0)->windowTitle(), QStringLiteral("http://127.0.0.1:9\""));
}

