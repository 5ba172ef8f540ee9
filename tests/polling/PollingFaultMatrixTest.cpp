#include "PollingFixture.h"

#include "support/HangBound.h"
#include "support/RoundTrip.h"
#include "support/SlowLinkGate.h"

#include <QTest>

// One receiver misbehaves in one way while another answers normally: the
// healthy one is polled and recorded on every tick, the faulty one writes
// only what its good replies called for, and nothing written is lost.

namespace {

FakeReceiver::User listener(const QString &name, const QString &address, double hz)
{
    FakeReceiver::User user;
    user.name = name;
    user.location = QStringLiteral("Town");
    user.address = address;
    user.hz = hz;
    return user;
}

struct Fault
{
    const char *name;
    std::function<void(FakeReceiver &)> apply;
};

void PrintTo(const Fault &fault, std::ostream *out)
{
    *out << fault.name;
}

class PollingFaultMatrix : public PollingFixture, public ::testing::WithParamInterface<Fault>
{
};

FakeReceiver::Response reply(int status, QByteArray body)
{
    FakeReceiver::Response response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

} // namespace

TEST_P(PollingFaultMatrix, OthersKeepPollingAndNothingIsLost)
{
    configureReceivers(2);
    kiwi(0).connectUser(0, listener("faulty", "192.0.2.1", 7040000));
    kiwi(1).connectUser(0, listener("healthy", "192.0.2.2", 9400000));
    tickAndWaitAll(t0);
    kiwi(0).retune(0, 7045000, "usb");
    kiwi(1).retune(0, 9410000, "usb");
    tickAndWaitAll(t0.addSecs(5)); // one finished segment each
    const QString faultyRecords = fileText("LOGDATA0.TXT");
    const QString faultyLog = fileText("LOG0.TXT");
    ASSERT_EQ(faultyRecords.count('\n'), 1);

    GetParam().apply(kiwi(0));
    // A receiver that holds its answers back lets them go just as the next
    // tick comes: they reach the open connection, after the period.
    auto *late = kiwi(0).findChild<SlowLinkGate *>();
    for (int tick = 2; tick < 5; ++tick) {
        if (late && tick > 2) {
            EVENTUALLY_EQ(late->held(), tick - 2);
            ASSERT_TRUE(late->releaseIntoOpenLinks());
        }
        // The faulty receiver's users change too; none of it may be recorded.
        kiwi(0).retune(0, 7000000 + tick * 1000, "usb");
        kiwi(1).retune(0, 9400000 + tick * 1000, "usb");
        tickAndWait(t0.addSecs(5 * tick), {1});
        // Whatever the faulty one has sent by now has been handled.
        ASSERT_TRUE(roundTrip(kiwi(1).port()));
        ASSERT_EQ(fileText("LOGDATA0.TXT"), faultyRecords) << "at tick " << tick;
    }

    EXPECT_EQ(fileText("LOGDATA1.TXT").count('\n'), 4) << "the healthy receiver missed a tick";
    EXPECT_EQ(fileText("LOGDATA0.TXT"), faultyRecords);
    EXPECT_EQ(fileText("LOG0.TXT"), faultyLog);
    EXPECT_TRUE(mainRows().contains("RX0: 9404.000 usb (healthy 192.0.2.2, Town) 0:00:05 "));

    // Once it behaves again it is picked up where it stands.
    kiwi(0).clearOverride("/users");
    kiwi(0).clearOverride("/status");
    if (kiwi(0).port() == 0)
        ASSERT_TRUE(kiwi(0).start(quint16(app().port[0].toUInt())));
    tickAndWaitAll(t0.addSecs(30));
    EXPECT_EQ(fileText("LOGDATA0.TXT").count('\n'), 2);
    EXPECT_TRUE(fileText("LOGDATA0.TXT").startsWith(faultyRecords));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PollingFaultMatrix,
    ::testing::Values(
        Fault{"RefusesConnections", [](FakeReceiver &k) { k.stop(); }},
        Fault{"AcceptsAndNeverAnswers",
              [](FakeReceiver &k) {
                  FakeReceiver::Response r;
                  r.noAnswer = true;
                  k.setOverride("/users", r);
                  k.setOverride("/status", r);
              }},
        Fault{"AnswersAfterThePeriod",
              [](FakeReceiver &k) {
                  // Each answer is held until the next tick comes. It tells
                  // of a retune, so one that was taken would finish a
                  // segment in the records.
                  k.retune(0, 7050000, "usb");
                  FakeReceiver::Response r = reply(200, k.usersBody());
                  r.slowLink = SlowLink{-1, false, new SlowLinkGate(&k), true};
                  k.setOverride("/users", r);
              }},
        Fault{"Http500", [](FakeReceiver &k) { k.setOverride("/users", reply(500, "<html>500 Internal Server Error</html>\n")); }},
        Fault{"FiftyMegabyteBody",
              [](FakeReceiver &k) {
                  QByteArray body = k.usersBody();
                  body.append(QByteArray(50 * 1024 * 1024, ' '));
                  k.setOverride("/users", reply(200, body));
              }},
        Fault{"ClosesMidReply",
              [](FakeReceiver &k) {
                  FakeReceiver::Response r = reply(200, k.usersBody());
                  r.cutShort = true;
                  k.setOverride("/users", r);
              }},
        Fault{"InvalidUtf8", [](FakeReceiver &k) { k.setOverride("/users", reply(200, "[{\"i\":0,\"n\":\"\xff\xfe\",\"f\":\xc3]\n")); }},
        Fault{"InvalidJson", [](FakeReceiver &k) { k.setOverride("/users", reply(200, "[{\"i\":0,\"f\":7040000,]\n")); }}),
    [](const ::testing::TestParamInfo<Fault> &info) { return std::string(info.param.name); });
