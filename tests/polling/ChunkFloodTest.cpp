#include "PollingFixture.h"

#include "support/EndlessChunkServer.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

// Receivers that answer with an endless stream of 1-byte chunks beside a
// good one, polled by the window's own timer every second: the streams are
// parsed in bounded slices, so each tick's answer of the good receiver is
// handled before the next tick abandons it.
TEST_F(PollingFixture, AnEndlessChunkStreamDoesNotStarveTheGoodReceiver)
{
    constexpr int floods = 3;
    configureReceivers(1 + floods);
    std::vector<std::unique_ptr<EndlessChunkServer>> flood;
    for (int i = 1; i <= floods; ++i) {
        flood.push_back(std::make_unique<EndlessChunkServer>());
        ASSERT_TRUE(flood.back()->start());
        app().port[i] = QString::number(flood.back()->port());
    }

    QSignalSpy ticks(window.Timer1(), &QTimer::timeout);
    QSignalSpy goodPages(window.mySockets[0], &HttpSocket::pageReceived);
    window.Timer1()->setInterval(1000);
    window.Timer1()->start();
    constexpr int tickCount = 8;
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks.size() >= tickCount; }, 120000));
    window.Timer1()->stop();
    // The last tick's answer may still be on its way.
    QTest::qWaitFor([&] { return goodPages.size() >= ticks.size(); }, 30000);

    EXPECT_GE(goodPages.size(), ticks.size() - 1) << "ticks " << ticks.size();
    for (const auto &server : flood)
        EXPECT_GT(server->bytesSent(), 1024 * 1024) << "the flood reached the program";
}
