#include "PollingFixture.h"

#include "platform/ConnectionRace.h"
#include "support/BlackHoleListener.h"
#include "support/StalledNameServer.h"

using NameLookups = PollingFixture;

// Twenty Setup rows whose names the name server never answers (Qt's lookup
// pool has twenty threads) and a receiver named localhost after them: every
// tick polls localhost, and no name is looked up again while its lookup is
// pending or its answer is kept.
TEST_F(NameLookups, ReceiverBesideTwentyHangingNamesIsPolledEveryTick)
{
    StalledNameServer names;
    configureReceivers(21);
    App &settings = app();
    for (int slot = 0; slot < 20; ++slot)
        settings.url[slot] = QStringLiteral("hang-%1.test").arg(slot);
    settings.url[20] = QStringLiteral("localhost");

    constexpr int ticks = 5;
    for (int tick = 0; tick < ticks; ++tick)
        tickAndWait(t0.addSecs(tick), {20});
    EXPECT_EQ(kiwi(20).requestCount("/users"), ticks);
    EXPECT_EQ(kiwi(20).requestCount("/status"), ticks);
    EXPECT_EQ(names.lookups(QStringLiteral("localhost")), 1);
    EXPECT_EQ(names.hanging(), 20);
    for (int slot = 0; slot < 20; ++slot)
        EXPECT_EQ(names.lookups(QStringLiteral("hang-%1.test").arg(slot)), 1) << "slot " << slot;
}

// A receiver whose name gives two addresses, the first dropping every packet:
// each tick's requests reach it at the second, so it is read every tick
// (trying the first alone, no tick ever did).
TEST_F(NameLookups, ReceiverWhoseFirstAddressDropsPacketsIsPolledEveryTick)
{
    BlackHoleListener hole;
    ASSERT_TRUE(hole.isReady());
    StalledNameServer names;
    configureReceivers(1);
    const QHostAddress silent(QStringLiteral("192.0.2.1"));
    const QHostAddress serving(QStringLiteral("192.0.2.2"));
    names.answer(QStringLiteral("dual.test"), {silent, serving});
    ConnectionRace::setRoutesForTesting({{silent, hole.port()}, {serving, kiwi(0).port()}});
    app().url[0] = QStringLiteral("dual.test");

    constexpr int ticks = 3;
    for (int tick = 0; tick < ticks; ++tick)
        tickAndWait(t0.addSecs(tick), {0});
    ConnectionRace::setRoutesForTesting({});
    EXPECT_EQ(kiwi(0).requestCount("/users"), ticks);
    EXPECT_EQ(kiwi(0).requestCount("/status"), ticks);
    EXPECT_EQ(names.lookups(QStringLiteral("dual.test")), 1);
}
