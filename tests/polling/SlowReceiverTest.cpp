#include "PollingFixture.h"

#include "support/HangBound.h"
#include "support/RoundTrip.h"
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

// A receiver on a slow link sends the head and half of each body; the rest
// (or a close) reaches the open connection only as the next tick comes,
// before the program has read it. Every tick gives up the half-received
// requests, unread rest and all; the receiver beside it is answered on every
// tick.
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

        QSignalSpy errors(window.mySockets[0], &HttpSocket::error);
        QSignalSpy pages(window.mySockets[0], &HttpSocket::pageReceived);
        constexpr int ticks = 5;
        for (int tick = 0; tick < ticks; ++tick) {
            if (tick > 0)
                ASSERT_TRUE(rest.releaseIntoOpenLinks());
            tickAndWait(t0.addSecs(tick), {1});
            ASSERT_TRUE(roundTrip(kiwi(0).port())); // what came before the tick has been handled
            ASSERT_EQ(pages.size() + errors.size(), 0) << "a request given up said something";
            ASSERT_FALSE(anyRowMentions(mainRows(), QStringLiteral("slowpoke")));
            EVENTUALLY_EQ(rest.held(), 2 * (tick + 1)); // "/users" and "/status"
            ASSERT_TRUE(roundTrip(kiwi(0).port())); // the halves are read before the next tick
        }
        EXPECT_EQ(kiwi(0).requestCount("/users"), ticks);
        EXPECT_EQ(kiwi(1).requestCount("/users"), ticks);
        EXPECT_TRUE(anyRowMentions(mainRows(), QStringLiteral("prompt")));

        rest.open();
        // Every link is over once the program's side has closed it, after
        // reading what came or having given the request up before.
        EVENTUALLY_TRUE(rest.allEnded());
        EXPECT_EQ(rest.ended(), 2 * ticks);
        // Left alone, the last request gets its whole answer after all, or
        // fails with the close; the ones given up say nothing.
        EXPECT_EQ(pages.size(), closes ? 0 : 1);
        EXPECT_EQ(errors.size(), closes ? 1 : 0);
        EXPECT_EQ(anyRowMentions(mainRows(), QStringLiteral("slowpoke")), !closes);
    }
};

TEST_F(SlowReceiver, RestComesWithTheNextTick)
{
    pollPastTheStall(false);
}

TEST_F(SlowReceiver, ClosesWithoutTheRestWithTheNextTick)
{
    pollPastTheStall(true);
}

// Quitting while a receiver is half-way through its answers: its rest or
// close has reached the open connections, unread, when the window and its
// sockets go.
TEST_F(PollingFixture, WindowGoesWhileASlowReceiverIsHalfWayThrough)
{
    for (const bool closes : {false, true}) {
        SCOPED_TRACE(closes ? "closes instead of the rest" : "sends the rest late");
        configureReceivers(2);
        kiwi(0).connectUser(0, listener(QStringLiteral("slowpoke")));
        SlowLinkGate rest;
        SlowLinkGate never;
        answerSlowly(kiwi(0), SlowLink{-1, closes, &rest});
        answerSlowly(kiwi(1), SlowLink{-1, false, &never});

        auto other = std::make_unique<Window1>(); // opening polls every receiver once
        other->Timer1()->stop();
        EVENTUALLY_EQ(rest.held(), 2);
        EVENTUALLY_EQ(never.held(), 2);
        ASSERT_TRUE(roundTrip(kiwi(0).port())); // the halves have been read
        ASSERT_TRUE(rest.releaseIntoOpenLinks());
        other.reset();
        // Every link is over once the program's side has closed it.
        EVENTUALLY_TRUE(rest.allEnded());
        EVENTUALLY_TRUE(never.allEnded());
        EXPECT_EQ(kiwi(0).requestCount("/users"), 1);
    }
}
