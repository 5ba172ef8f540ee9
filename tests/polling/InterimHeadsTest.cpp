#include "PollingFixture.h"

#include "support/EndlessReplyServer.h"
#include "support/HangBound.h"

#include <QSignalSpy>

// A receiver that answers every request with "100 Continue" heads without
// end, beside a good one: each of its requests ends as an error once the
// reply's heads pass their bound, the Debug tab says so for /users and as
// for any failed /status request, and the good receiver is read every tick.
TEST_F(PollingFixture, EndlessInterimHeadsEndEachRequestAsAnError)
{
    configureReceivers(2);
    EndlessReplyServer hostile(EndlessReplyServer::Stream::InterimHeads);
    ASSERT_TRUE(hostile.start());
    app().port[1] = QString::number(hostile.port());
    QSignalSpy usersErrors(window.mySockets[1], &HttpSocket::error);
    QSignalSpy statusErrors(window.myStatusSockets[1], &HttpSocket::error);

    constexpr int ticks = 3;
    for (int tick = 1; tick <= ticks; ++tick) {
        tickAndWait(t0.addSecs(5 * tick), {0});
        ASSERT_TRUE(eventually([&] { return usersErrors.size() == tick && statusErrors.size() == tick; }))
            << "tick " << tick << ": the requests to the hostile receiver did not end";
    }
    for (const QSignalSpy *errors : {&usersErrors, &statusErrors}) {
        for (const QList<QVariant> &error : *errors)
            EXPECT_EQ(error.at(0).toInt(), HttpSocket::headTooLargeError);
    }
    // The program closed every connection.
    EVENTUALLY_EQ(hostile.connectionsEnded(), 2 * ticks);
    EXPECT_EQ(hostile.connections(), 2 * ticks);

    const QStringList debug = debugLines();
    EXPECT_EQ(debug.count(QStringLiteral(
                  "Users page of kiwi 1 abandoned: the reply's head is longer than 64 KiB or 200 header lines")),
              ticks)
        << debug.join(u'\n').toStdString();
    EXPECT_EQ(debug.count(QStringLiteral("Error %1 kiwi: 1").arg(HttpSocket::headTooLargeError)), ticks);
    EXPECT_EQ(kiwi(0).requestCount("/users"), ticks);
}
