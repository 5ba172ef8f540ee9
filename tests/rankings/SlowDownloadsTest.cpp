#include "dxlabels/KiwiListClass.h"
#include "mainwindow/WindowFixture.h"
#include "rankings/SnrGraphingClass.h"
#include "rankings/SnrSocket.h"
#include "support/FakeDirectoryServer.h"
#include "support/FakeRankingServer.h"
#include "support/FakeReceiver.h"
#include "support/FakeReceiverSnr.h"
#include "support/HangBound.h"
#include "support/LocalHttpServer.h"
#include "support/RoundTrip.h"
#include "support/SlowLink.h"
#include "support/SlowLinkGate.h"
#include "support/TestRunAddresses.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>

// Downloads on a slow link: the head and half the body, then a stall. The
// rest (or a close) reaches the open connection just as the user asks again
// or closes the window, before the program has read it: what the user sees
// is then only what the last request brings, no half of an earlier one. The
// next download works as before. Each case ends when the program's side
// has closed every link: whatever the peers sent has then been thrown away.
namespace {

const struct {
    const char *name;
    bool closeInstead;
} slowPeers[] = {
    {"sends the rest late", false},
    {"closes instead of the rest", true},
};

// A server's answer to path over a slow link held at rest; other paths (the
// round trips) are answered at once.
LocalHttpServer::Handler slowAt(const QByteArray &path, const QByteArray &body, SlowLinkGate &rest,
                                bool closeInstead)
{
    return [=, &rest](const LocalHttpServer::Request &r) {
        LocalHttpServer::Response response{200, body};
        if (r.target == path)
            response.slowLink = SlowLink{-1, closeInstead, &rest};
        return response;
    };
}

int errorBoxes()
{
    const QWidgetList shown = QApplication::topLevelWidgets();
    return int(std::count_if(shown.begin(), shown.end(),
                             [](const QWidget *w) { return qobject_cast<const QMessageBox *>(w); }));
}

LocalHttpServer::Handler answerAtOnce(const QByteArray &body)
{
    return [=](const LocalHttpServer::Request &) { return LocalHttpServer::Response{200, body}; };
}

class SlowDownloads : public WindowTest
{
protected:
    void TearDown() override
    {
        Window1::setRankingListUrlForTesting(TestRunAddresses::rankingListUrl);
        WindowTest::TearDown();
    }

    QStringList rankingRows() const
    {
        QStringList rows;
        for (int i = 0; i < window->ListboxRankings()->rowCount(); ++i)
            rows << window->ListboxRankings()->cellText(i, 0);
        return rows;
    }

    void askForRankings()
    {
        showPage(Window1::MainPage);
        window->TabPanelMain()->setCurrentIndex(Window1::RankingsPage);
    }
};

} // namespace

TEST_F(SlowDownloads, RankingListAskedAgainAndWindowClosed)
{
    const QByteArray list = FakeRankingServer::listBody(
        {{"a", "Alpha", "http://alpha.example:8073", "12"}, {"b", "Bravo", "http://bravo.example:8073", "31"}});
    for (const auto &peer : slowPeers) {
        SCOPED_TRACE(peer.name);
        SlowLinkGate rest;
        LocalHttpServer server;
        server.setHandler(slowAt("/kiwisdr_snr.json", list, rest, peer.closeInstead));
        Window1::setRankingListUrlForTesting(server.url(QStringLiteral("/kiwisdr_snr.json")));
        open();
        const QString debugBefore = window->TextAreaDebug()->toPlainText();
        for (int ask = 1; ask <= 3; ++ask) {
            if (ask > 1)
                ASSERT_TRUE(rest.releaseIntoOpenLinks());
            askForRankings();
            ASSERT_TRUE(roundTrip(server.port())); // what came before the ask has been handled
            ASSERT_EQ(rankingRows(), QStringList{"Getting rankings..."}) << "an answer given up was shown";
            EVENTUALLY_EQ(rest.held(), ask);
            ASSERT_TRUE(roundTrip(server.port())); // the half has been read
        }
        EXPECT_EQ(window->TextAreaDebug()->toPlainText(), debugBefore);
        ASSERT_TRUE(rest.releaseIntoOpenLinks());
        window.reset();
        EVENTUALLY_TRUE(rest.allEnded());

        // The next window's download brings the list.
        server.setHandler(answerAtOnce(list));
        open();
        askForRankings();
        EVENTUALLY_EQ(window->ListboxRankings()->rowCount(), 2);
        QStringList names{window->ListboxRankings()->cellText(0, 2), window->ListboxRankings()->cellText(1, 2)};
        names.sort();
        EXPECT_EQ(names, QStringList({"Alpha", "Bravo"}));
        window.reset();
    }
}

TEST_F(SlowDownloads, SnrHistoryRefreshedAndWindowClosed)
{
    const QList<FakeReceiverSnr::Sample> history = FakeReceiverSnr::history(QDateTime::currentDateTime(), 24);
    for (const auto &peer : slowPeers) {
        SCOPED_TRACE(peer.name);
        SlowLinkGate rest;
        FakeReceiver kiwi;
        ASSERT_TRUE(kiwi.start());
        answerNoPolls(kiwi);
        FakeReceiver::Response response;
        response.body = FakeReceiverSnr::body(history);
        response.slowLink = SlowLink{-1, peer.closeInstead, &rest};
        kiwi.setOverride("/snr", response);
        setReceivers({QStringLiteral("127.0.0.1")}, {QString::number(kiwi.port())});
        open();
        const QString debugBefore = window->TextAreaDebug()->toPlainText();
        window->InitSetup();
        for (int ask = 1; ask <= 3; ++ask) {
            if (ask > 1) {
                ASSERT_TRUE(rest.releaseIntoOpenLinks());
                window->PushButtonRefreshSnr()->click();
            }
            ASSERT_TRUE(roundTrip(kiwi.port())); // what came before the ask has been handled
            ASSERT_TRUE(window->CanvasSnrGraphs()->snrArray.isEmpty()) << "an answer given up was drawn";
            EVENTUALLY_EQ(rest.held(), ask);
            ASSERT_TRUE(roundTrip(kiwi.port())); // the half has been read
        }
        EXPECT_EQ(window->TextAreaDebug()->toPlainText(), debugBefore);
        ASSERT_TRUE(rest.releaseIntoOpenLinks());
        window.reset();
        EVENTUALLY_TRUE(rest.allEnded());

        // The next window's download draws the history.
        kiwi.clearOverride("/snr");
        FakeReceiverSnr::serve(kiwi, history);
        open();
        window->InitSetup();
        EVENTUALLY_EQ(window->CanvasSnrGraphs()->snrArray.size(), 24);
        window.reset();
    }
}

TEST_F(SlowDownloads, DirectoryAskedAgainAndDownloadDeleted)
{
    const QByteArray page = FakeDirectoryServer::pageFor({{"Alpha", "alpha.example:8073"}});
    for (const auto &peer : slowPeers) {
        SCOPED_TRACE(peer.name);
        SlowLinkGate rest;
        LocalHttpServer server;
        server.setHandler(slowAt("/public/", page, rest, peer.closeInstead));
        const QString previous = KiwiListClass::directoryUrl();
        KiwiListClass::setDirectoryUrlForTesting(server.url(QStringLiteral("/public/")));
        const auto restore = qScopeGuard([&] { KiwiListClass::setDirectoryUrlForTesting(previous); });
        auto download = std::make_unique<KiwiListClass>();
        QSignalSpy lists(download.get(), &KiwiListClass::listReceived);
        for (int ask = 1; ask <= 3; ++ask) {
            if (ask > 1)
                ASSERT_TRUE(rest.releaseIntoOpenLinks());
            download->Init();
            ASSERT_TRUE(roundTrip(server.port())); // what came before the ask has been handled
            ASSERT_EQ(lists.size(), 0);
            ASSERT_EQ(download->count(), 0) << "an answer given up was listed";
            ASSERT_EQ(errorBoxes(), 0) << "a download given up reported an error";
            EVENTUALLY_EQ(rest.held(), ask);
            ASSERT_TRUE(roundTrip(server.port())); // the half has been read
        }
        ASSERT_TRUE(rest.releaseIntoOpenLinks());
        download.reset();
        EVENTUALLY_TRUE(rest.allEnded());
        EXPECT_EQ(rest.held(), 3);

        // The next download lists the receiver.
        server.setHandler(answerAtOnce(page));
        KiwiListClass next;
        QSignalSpy nextList(&next, &KiwiListClass::listReceived);
        next.Init();
        ASSERT_TRUE(nextList.wait(hangBoundMs));
        EXPECT_EQ(next.names, QList<QString>{"Alpha"});
    }
}
