#include "PollingFixture.h"

#include "support/ScopedTimeZone.h"

#include <algorithm>

namespace {

// A daylight-saving change of a zone, and how the last reply of the
// receiver that falls silent half a minute before it reads in local time.
struct ClockChange
{
    const char *name;
    const char *zone;
    QDateTime atUtc;
    const char *lastReplyShown;
};

void PrintTo(const ClockChange &change, std::ostream *out)
{
    *out << change.name;
}

const ClockChange clockChanges[] = {
    {"BerlinSpring", "Europe/Berlin", QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC), "3/29/26  1:59 AM"},
    {"BerlinAutumn", "Europe/Berlin", QDateTime(QDate(2026, 10, 25), QTime(1, 0), Qt::UTC), "10/25/26  2:59 AM"},
    {"NewYorkSpring", "America/New_York", QDateTime(QDate(2026, 3, 8), QTime(7, 0), Qt::UTC), "3/8/26  1:59 AM"},
    {"NewYorkAutumn", "America/New_York", QDateTime(QDate(2026, 11, 1), QTime(6, 0), Qt::UTC), "11/1/26  1:59 AM"},
};

int notRespondingCount(const QList<RecordingNotifier::Notice> &notices)
{
    return int(std::count_if(notices.begin(), notices.end(),
                             [](const auto &n) { return n.subtitle == "KiwiSDR Not Responding"; }));
}

} // namespace

// Two receivers polled across a change of the local clock, with "Status" set:
// receiver 0 answers throughout, receiver 1 falls silent 30 seconds before
// the change.
class ClockChangeTest : public PollingFixture, public ::testing::WithParamInterface<ClockChange>
{
protected:
    int notResponding() const { return notRespondingCount(notices()); }
};

// Neither an hour that the clock skips nor one that it repeats counts as a
// reply's age: the answering receiver stays "Status OK" without a notice on
// both sides of the change, and the silent one is reported on the first tick
// 60 seconds after its last reply, which reads in local time.
TEST_P(ClockChangeTest, ReplyAgeIsCountedAcrossTheChange)
{
    const ClockChange &change = GetParam();
    const ScopedTimeZone zone(change.zone);
    configureReceivers(2);
    app().prefsCheckStatusAndAlarm = true;
    kiwi(0).setChannelCount(2);
    kiwi(1).setChannelCount(2);
    for (int s = -90; s <= -30; s += 10)
        tickAndWaitAll(change.atUtc.addSecs(s));

    FakeReceiver::Response silent;
    silent.noAnswer = true;
    kiwi(1).setOverride("/users", silent);
    kiwi(1).setOverride("/status", silent);
    for (const int s : {-20, -10, 0, 10, 20, 29}) {
        tickAndWait(change.atUtc.addSecs(s), {0});
        EXPECT_TRUE(app().kiwiStatusMsg[0].startsWith("Status OK")) << s << " s: " << app().kiwiStatusMsg[0].toStdString();
        EXPECT_TRUE(app().kiwiStatusMsg[1].startsWith("Status OK")) << s << " s: " << app().kiwiStatusMsg[1].toStdString();
    }
    EXPECT_EQ(notResponding(), 0);

    const QString lastReply = QString::fromUtf8(change.lastReplyShown);
    tickAndWait(change.atUtc.addSecs(30), {0});
    EXPECT_TRUE(app().kiwiStatusMsg[0].startsWith("Status OK")) << app().kiwiStatusMsg[0].toStdString();
    EXPECT_EQ(app().kiwiStatusMsg[1], "No reply since " + lastReply + "  60 seconds");
    EXPECT_EQ(mainRows().value(4), "127.0.0.1: " + app().port[1] + " No reply since " + lastReply + "  60 seconds");
    EXPECT_EQ(notResponding(), 1);
    EXPECT_EQ(notices().value(0).informativeText, "KiwiSDR 127.0.0.1 might be down?");

    tickAndWait(change.atUtc.addSecs(41), {0});
    EXPECT_TRUE(app().kiwiStatusMsg[0].startsWith("Status OK")) << app().kiwiStatusMsg[0].toStdString();
    EXPECT_EQ(app().kiwiStatusMsg[1], "No reply since " + lastReply + "  71 seconds");
    EXPECT_EQ(notResponding(), 2);
}

INSTANTIATE_TEST_SUITE_P(Zones, ClockChangeTest, ::testing::ValuesIn(clockChanges),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {

// A step of the system clock between two ticks, as the user sets it or as a
// machine waking from sleep sees it: the wall clock jumps, the steady clock
// does not.
struct ClockStep
{
    const char *name;
    qint64 seconds;
};

void PrintTo(const ClockStep &step, std::ostream *out)
{
    *out << step.name;
}

const ClockStep clockSteps[] = {
    {"SetForwardTwoMinutes", 2 * 60},
    {"SetBackAnHour", -60 * 60},
    {"WokenAfterEightHoursAsleep", 8 * 60 * 60},
};

} // namespace

// Two receivers polled every 10 seconds with "Status" set: receiver 0 answers
// throughout, receiver 1 falls silent 30 seconds before the system clock is
// stepped.
class ClockStepTest : public PollingFixture, public ::testing::WithParamInterface<ClockStep>
{
protected:
    int notResponding() const { return notRespondingCount(notices()); }
};

// The age of a reply is the time the program ran since it came: the
// answering receiver stays "Status OK" without a notice on both sides of the
// step, and the silent one is reported on the first tick 60 seconds of
// running after its last reply, neither sooner nor later, with that reply's
// local date and time as the wall clock showed it when the reply came.
TEST_P(ClockStepTest, ReplyAgeIgnoresTheStep)
{
    const ClockStep &step = GetParam();
    const ScopedTimeZone zone("Europe/Berlin");
    const QDateTime stepAt = t0.addSecs(30); // receiver 1 last answers at t0, 11:00 in Berlin
    configureReceivers(2);
    app().prefsCheckStatusAndAlarm = true;
    kiwi(0).setChannelCount(2);
    kiwi(1).setChannelCount(2);
    for (int s = -90; s <= -30; s += 10)
        tickAndWaitAll(stepAt.addSecs(s));

    FakeReceiver::Response silent;
    silent.noAnswer = true;
    kiwi(1).setOverride("/users", silent);
    kiwi(1).setOverride("/status", silent);
    for (const int s : {-20, -10, 0, 10, 20, 29}) {
        if (s == 0)
            stepWallClock(step.seconds);
        tickAndWait(stepAt.addSecs(s), {0});
        EXPECT_TRUE(app().kiwiStatusMsg[0].startsWith("Status OK")) << s << " s: " << app().kiwiStatusMsg[0].toStdString();
        EXPECT_TRUE(app().kiwiStatusMsg[1].startsWith("Status OK")) << s << " s: " << app().kiwiStatusMsg[1].toStdString();
    }
    EXPECT_EQ(notResponding(), 0);

    tickAndWait(stepAt.addSecs(30), {0});
    EXPECT_TRUE(app().kiwiStatusMsg[0].startsWith("Status OK")) << app().kiwiStatusMsg[0].toStdString();
    EXPECT_EQ(app().kiwiStatusMsg[1], "No reply since 12/13/26  11:00 AM  60 seconds");
    EXPECT_EQ(mainRows().value(4), "127.0.0.1: " + app().port[1] + " No reply since 12/13/26  11:00 AM  60 seconds");
    EXPECT_EQ(notResponding(), 1);
    EXPECT_EQ(notices().value(0).informativeText, "KiwiSDR 127.0.0.1 might be down?");

    tickAndWait(stepAt.addSecs(41), {0});
    EXPECT_TRUE(app().kiwiStatusMsg[0].startsWith("Status OK")) << app().kiwiStatusMsg[0].toStdString();
    EXPECT_EQ(app().kiwiStatusMsg[1], "No reply since 12/13/26  11:00 AM  71 seconds");
    EXPECT_EQ(notResponding(), 2);
}

INSTANTIATE_TEST_SUITE_P(Steps, ClockStepTest, ::testing::ValuesIn(clockSteps),
                         [](const auto &info) { return std::string(info.param.name); });
