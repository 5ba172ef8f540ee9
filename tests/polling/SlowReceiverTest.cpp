#include "PollingFixture.h"

#include "support/HangBound.h"
#include "support/SlowLink.h"
#include "support/SlowLinkGate.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The receiver's own answer to path, sent as a slow link sends it.
FakeReceiver::Response slowly(const QByteArray &body, const SlowLink &link)
{
    FakeReceiver::Response response;
    response.body = body;
    response.slowLink = link;
    return response;
}

void answerSlowly(FakeReceiver &kiwi, const SlowLink &link)
{
    kiwi.setOverride("/users", slowly(kiwi.usersBody(), link));
    kiwi.setOverride("/status", slowly(kiwi.statusBody(), link));
}

FakeReceiver::User listener(const QString &name)
{
    FakeReceiver::User user;
    user.name = name;
    user.location = QStringLiteral("Somewhere");
    user.hz = 7100000;
    return user;
}

bool anyRowMentions(const QStringList &rows, const QString &text)
{
    return std::any_of(rows.begin(), rows.end(), [&](const QString &row) { return row.contains(text); });
}

} // namespace

// A receiver on a slow link sends the head and half of each body, and the
// rest only after the ticks. Every tick gives up the half-received requests;
// the receiver beside it is answered on every tick.
class SlowReceiver : public PollingFixture
{
protected:
    void pollPastTheStall(bool closes)
    {
        configureReceivers(2);
        kiwi(0).connectUser(0, listener(QStringLiteral("slowpoke")));
        kiwi(1).connectUser(0, listener(QStringLiteral("prompt")));
        SlowLinkGate rest;
        answerSlowly(kiwi(0), SlowLink{-1, closes, &rest});

        constexpr int ticks = 5;
        for (int tick = 0; tick < ticks; ++tick) {
            tickAndWait(t0.addSecs(tick), {1});
            EVENTUALLY_EQ(kiwi(0).requestCount("/users"), tick + 1);
            QTest::qWait(150); // the halves arrive before the next tick
        }
        EXPECT_EQ(kiwi(0).requestCount("/users"), ticks);
        EXPECT_EQ(kiwi(1).requestCount("/users"), ticks);
        EXPECT_TRUE(anyRowMentions(mainRows(), QStringLiteral("prompt")));
        EXPECT_FALSE(anyRowMentions(mainRows(), QStringLiteral("slowpoke")));

        rest.open();
        if (closes) {
            QSignalSpy errors(window.mySockets[0], &HttpSocket::error);
            ASSERT_TRUE(errors.wait(hangBoundMs));
        } else {
            // Left alone, the last request gets its whole answer after all.
            QSignalSpy pages(window.mySockets[0], &HttpSocket::pageReceived);
            ASSERT_TRUE(pages.wait(hangBoundMs));
            EXPECT_TRUE(anyRowMentions(mainRows(), QStringLiteral("slowpoke")));
        }
    }
};

TEST_F(SlowReceiver, RestComesAfterTheNextTicks)
{
    pollPastTheStall(false);
}

TEST_F(SlowReceiver, ClosesWithoutTheRestAfterTheNextTicks)
{
    pollPastTheStall(true);
}

// Quitting while a receiver is half-way through its answers: the window and
// its sockets go, the receiver's rest or close comes later.
TEST_F(PollingFixture, WindowGoesWhileASlowReceiverIsHalfWayThrough)
{
    for (const bool closes : {false, true}) {
        SCOPED_TRACE(closes ? "closes instead of the rest" : "sends the rest late");
        configureReceivers(2);
        kiwi(0).connectUser(0, listener(QStringLiteral("slowpoke")));
        SlowLinkGate rest;
        answerSlowly(kiwi(0), SlowLink{-1, closes, &rest});
        answerSlowly(kiwi(1), SlowLink{-1, false});

        auto other = std::make_unique<Window1>(); // opening polls every receiver once
        other->Timer1()->stop();
        EVENTUALLY_EQ(kiwi(0).requestCount("/status"), 1);
        EVENTUALLY_EQ(kiwi(1).requestCount("/status"), 1);
        QTest::qWait(100);
        other.reset();
        rest.open();
        QTest::qWait(600); // the rest or the close arrives
        EXPECT_EQ(kiwi(0).requestCount("/users"), 1);
    }
}
