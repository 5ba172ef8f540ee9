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

#include <QPushButton>
#include <QScopeGuard>

// Downloads on a slow link: the head and half the body, then a stall past
// the user's next request for the same thing, then the rest or a close.
// Asking again and closing the window while one is half-way are both safe.
// The peers go on only once the last download has gone, and each case ends
// when the program's side has closed every link: whatever the peers sent
// has then been read or thrown away.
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

class SlowDownloads : public WindowTest
{
protected:
    void TearDown() override
    {
        Window1::setRankingListUrlForTesting(TestRunAddresses::rankingListUrl);
        WindowTest::TearDown();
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
        for (int ask = 1; ask <= 3; ++ask) {
            showPage(Window1::MainPage);
            window->TabPanelMain()->setCurrentIndex(Window1::RankingsPage);
            EVENTUALLY_EQ(rest.held(), ask);
            ASSERT_TRUE(roundTrip(server.port())); // the half has been read
        }
        window.reset();
        rest.open();
        EVENTUALLY_TRUE(rest.allEnded());
    }
}

TEST_F(SlowDownloads, SnrHistoryRefreshedAndWindowClosed)
{
    for (const auto &peer : slowPeers) {
        SCOPED_TRACE(peer.name);
        SlowLinkGate rest;
        FakeReceiver kiwi;
        ASSERT_TRUE(kiwi.start());
        FakeReceiver::Response response;
        response.body = FakeReceiverSnr::body(FakeReceiverSnr::history(QDateTime::currentDateTime(), 24));
        response.slowLink = SlowLink{-1, peer.closeInstead, &rest};
        kiwi.setOverride("/snr", response);
        setReceivers({QStringLiteral("127.0.0.1")}, {QString::number(kiwi.port())});
        open();
        window->InitSetup();
        for (int ask = 1; ask <= 3; ++ask) {
            if (ask > 1)
                window->PushButtonRefreshSnr()->click();
            EVENTUALLY_EQ(rest.held(), ask);
            ASSERT_TRUE(roundTrip(kiwi.port())); // the half has been read
        }
        window.reset();
        rest.open();
        EVENTUALLY_TRUE(rest.allEnded());
    }
}

TEST_F(SlowDownloads, DirectoryAskedAgainAndDownloadDeleted)
{
    for (const auto &peer : slowPeers) {
        SCOPED_TRACE(peer.name);
        SlowLinkGate rest;
        LocalHttpServer server;
        const QByteArray page = FakeDirectoryServer::pageFor({{"Alpha", "alpha.example:8073"}});
        server.setHandler(slowAt("/public/", page, rest, peer.closeInstead));
        const QString previous = KiwiListClass::directoryUrl();
        KiwiListClass::setDirectoryUrlForTesting(server.url(QStringLiteral("/public/")));
        const auto restore = qScopeGuard([&] { KiwiListClass::setDirectoryUrlForTesting(previous); });
        auto download = std::make_unique<KiwiListClass>();
        for (int ask = 1; ask <= 3; ++ask) {
            download->Init();
            EVENTUALLY_EQ(rest.held(), ask);
            ASSERT_TRUE(roundTrip(server.port())); // the half has been read
        }
        download.reset();
        rest.open();
        EVENTUALLY_TRUE(rest.allEnded());
        EXPECT_EQ(rest.held(), 3);
    }
}
