#include "PollingFixture.h"

#include "support/EndlessReplyServer.h"
#include "support/HangBound.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

// Receivers that answer with an endless stream of 1-byte chunks beside a
// good one: the streams are parsed in bounded slices, so every tick's answer
// of the good receiver is still handled while they pour in.
TEST_F(PollingFixture, AnEndlessChunkStreamDoesNotStarveTheGoodReceiver)
{
    constexpr int floods = 3;
    configureReceivers(1 + floods);
    std::vector<std::unique_ptr<EndlessReplyServer>> flood;
    for (int i = 1; i <= floods; ++i) {
        flood.push_back(std::make_unique<EndlessReplyServer>());
        ASSERT_TRUE(flood.back()->start());
        app().port[i] = QString::number(flood.back()->port());
    }

    QSignalSpy goodPages(window.mySockets[0], &HttpSocket::pageReceived);
    for (int tick = 1; tick <= 8; ++tick) {
        window.Timer1_Action();
        ASSERT_TRUE(eventually([&] { return goodPages.size() >= tick; })) << "tick " << tick;
    }
    // The last tick's streams are still pouring in.
    for (const auto &server : flood)
        EXPECT_TRUE(eventually([&] { return server->bytesSent() > 1024 * 1024; })) << "the flood reached the program";
}
