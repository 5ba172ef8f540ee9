#include "PollingFixture.h"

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
