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
#include "support/SlowLink.h"

#include <QPushButton>

// Downloads on a slow link: the head and half the body, then a stall past
// the user's next request for the same thing, then the rest or a close.
// Asking again and closing the window while one is half-way are both safe.
namespace {

const struct {
    const char *name;
    SlowLink link;
} slowPeers[] = {
    {"sends the rest late", {400, false}},
    {"closes instead of the rest", {400, true}},
};

class SlowDownloads : public WindowTest
{
protected:
    void TearDown() override
    {
        Window1::setRankingListUrlForTesting(QStringLiteral("http://127.0.0.1:9/"));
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
        LocalHttpServer server;
        server.setHandler([&](const LocalHttpServer::Request &) {
            LocalHttpServer::Response response{200, list};
            response.slowLink = peer.link;
            return response;
        });
        Window1::setRankingListUrlForTesting(server.url(QStringLiteral("/kiwisdr_snr.json")));
        open();
        for (int ask = 1; ask <= 3; ++ask) {
            showPage(Window1::MainPage);
            window->TabPanelMain()->setCurrentIndex(Window1::RankingsPage);
            EVENTUALLY_EQ(server.requests().size(), ask);
            QTest::qWait(100);
        }
        window.reset();
        QTest::qWait(600);
    }
}

TEST_F(SlowDownloads, SnrHistoryRefreshedAndWindowClosed)
{
    for (const auto &peer : slowPeers) {
        SCOPED_TRACE(peer.name);
        FakeReceiver kiwi;
        ASSERT_TRUE(kiwi.start());
        FakeReceiver::Response response;
        response.body = FakeReceiverSnr::body(FakeReceiverSnr::history(QDateTime::currentDateTime(), 24));
        response.slowLink = peer.link;
        kiwi.setOverride("/snr", response);
        setReceivers({QStringLiteral("127.0.0.1")}, {QString::number(kiwi.port())});
        open();
        window->InitSetup();
        EVENTUALLY_EQ(kiwi.requestCount("/snr"), 1);
        for (int ask = 2; ask <= 3; ++ask) {
            QTest::qWait(100);
            window->PushButtonRefreshSnr()->click();
            EVENTUALLY_EQ(kiwi.requestCount("/snr"), ask);
        }
        QTest::qWait(100);
        window.reset();
        QTest::qWait(600);
    }
}

TEST_F(SlowDownloads, DirectoryAskedAgainAndDownloadDeleted)
{
    for (const auto &peer : slowPeers) {
        SCOPED_TRACE(peer.name);
        LocalHttpServer server;
        const QByteArray page = FakeDirectoryServer::pageFor({{"Alpha", "alpha.example:8073"}});
        server.setHandler([&](const LocalHttpServer::Request &) {
            LocalHttpServer::Response response{200, page};
            response.slowLink = peer.link;
            return response;
        });
        const QString previous = KiwiListClass::directoryUrl();
        KiwiListClass::setDirectoryUrlForTesting(server.url(QStringLiteral("/public/")));
        auto download = std::make_unique<KiwiListClass>();
        for (int ask = 1; ask <= 3; ++ask) {
            download->Init();
            EVENTUALLY_EQ(server.requests().size(), ask);
            QTest::qWait(100);
        }
        download.reset();
        QTest::qWait(600);
        KiwiListClass::setDirectoryUrlForTesting(previous);
        EXPECT_EQ(server.requests().size(), 3);
    }
}
