#include "PollingFixture.h"

#include "polling/UsersPage.h"

namespace {

// A /users line of `count` channel objects, the first one `first`.
QByteArray manyChannels(qsizetype count, const QByteArray &first = "{}")
{
    QByteArray line = "[" + first;
    line.reserve(count * 3 + first.size() + 2);
    for (qsizetype i = 1; i < count; ++i)
        line += ",{}";
    return line + "]\n";
}

FakeReceiver::User listener(const QString &name)
{
    FakeReceiver::User user;
    user.name = name;
    user.hz = 7100000;
    return user;
}

} // namespace

// A receiver lists far more channels than any has: the Main tab gets rows
// for the channel numbers it shows, and the receiver beside it goes on.
TEST_F(PollingFixture, HugeChannelListIsCutToTheMainTabRows)
{
    const struct {
        const char *name;
        QByteArray first;
    } roads[] = {
        {"plain line", "{}"},
        {"line with an escape", "{\"n\":\"a\\u0041\"}"},
    };
    for (const auto &road : roads) {
        SCOPED_TRACE(road.name);
        window.ListboxMain()->deleteAllRows();
        window.TextAreaDebug()->clear();
        configureReceivers(2);
        FakeReceiver::Response flood;
        flood.body = manyChannels(20000, road.first);
        kiwi(0).setOverride("/users", flood);
        kiwi(1).connectUser(0, listener(QStringLiteral("beside")));

        tickAndWaitAll(t0);
        // The receiver beside moves down once the first one's row count is
        // known; when its reply came first, it is drawn in place on the next tick.
        tickAndWaitAll(t0.addSecs(5));
        EXPECT_EQ(app().numLines.value(0), UsersPage::maxChannels);
        // Two blocks: a header, the channel rows and a separator each.
        EXPECT_LE(window.ListboxMain()->rowCount(), 2 * (UsersPage::maxChannels + 2));
        const QStringList rows = mainRows();
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                                [](const QString &row) { return row.contains(QStringLiteral("beside")); }))
            << rows.join(u'|').toStdString();
        EXPECT_TRUE(debugLines().contains(QStringLiteral("Kiwi 0 lists 20000 channels; only the first 101 are shown")))
            << debugLines().join(u'\n').toStdString();
    }
}
