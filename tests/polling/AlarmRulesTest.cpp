/*
 * Pins the alarm rules. parseRange turns an alarm's text into a kHz range, and channelKey packs a
 * slot and a channel into one number. checkEntry records in each alarm's rxTunedHere the keys now
 * inside it, and returns the indexes of enabled alarms just entered. Tests call checkEntry again
 * and again on the same list, so each expectation depends on what the calls before it recorded.
 */
#include "polling/AlarmRules.h"

#include <gtest/gtest.h>

namespace {

struct RangeCase
{
    const char *text;
    double low;
    double high;
};

TEST(AlarmRulesRange, OneDashIsARangeElseOneValueWithinOneKHz)
{
    // With exactly one dash, the two sides become low and high as written, even when reversed, and
    // an empty side reads 0. Any other text is read as one number, widened by 1 kHz each way.
    // "7000-7100-7200" has two dashes, so it reads 7000 and becomes 6999 to 7001, and unreadable
    // text reads 0, giving -1 to 1.
    const RangeCase cases[] = {
        {"6925", 6924, 6926},
        {"7000-7300", 7000, 7300},
        {"7300-7000", 7300, 7000},
        {"14070.5", 14069.5, 14071.5},
        {"7000-7100-7200", 6999, 7001}, // the whole text's number
        {"", -1, 1},
        {"abc", -1, 1},
        {"-7300", 0, 7300},
        {"7000-", 7000, 0},
        {" 6925 ", 6924, 6926},
    };
    for (const auto &c : cases) {
        const KHzRange range = AlarmRules::parseRange(QString::fromUtf8(c.text));
        EXPECT_DOUBLE_EQ(range.low, c.low) << c.text;
        EXPECT_DOUBLE_EQ(range.high, c.high) << c.text;
    }
}

// Both ends are included. A reversed range contains nothing, not even its own ends, so the order
// of the two numbers matters.
TEST(AlarmRulesRange, BothEndsBelongToTheRange)
{
    const KHzRange single = AlarmRules::parseRange(u"6925");
    EXPECT_TRUE(single.contains(6924));
    EXPECT_TRUE(single.contains(6926));
    EXPECT_FALSE(single.contains(6923.999));
    EXPECT_FALSE(single.contains(6926.001));
    const KHzRange reversed = AlarmRules::parseRange(u"7300-7000");
    EXPECT_FALSE(reversed.contains(7000));
    EXPECT_FALSE(reversed.contains(7150));
    EXPECT_FALSE(reversed.contains(7300));
}

// The key is slot * 100 + channel, so slot 20, channel 13 gives 2013.
TEST(AlarmRulesKey, SlotTimesHundredPlusChannel)
{
    EXPECT_EQ(AlarmRules::channelKey(2, 5), 205);
    EXPECT_EQ(AlarmRules::channelKey(20, 13), 2013);
    EXPECT_EQ(AlarmRules::channelKey(0, 0), 0);
}

AlarmClass makeAlarm(const char *range, bool enabled)
{
    AlarmClass alarm;
    alarm.range = QString::fromUtf8(range);
    alarm.enabled = enabled;
    return alarm;
}

using Indexes = QList<qsizetype>;

// Only the first call inside the range reports the alarm. Moving within 6924 to 6926 reports
// nothing. 7000 is outside, which clears the key, so coming back reports again.
TEST(AlarmRulesCheck, EntryNotifiesOnceUntilTheChannelLeaves)
{
    QList<AlarmClass> alarms{makeAlarm("6925", true)};
    EXPECT_EQ(AlarmRules::checkEntry(alarms, 205, 6925), Indexes{0});
    EXPECT_EQ(AlarmRules::checkEntry(alarms, 205, 6925.5), Indexes{});   // moved within the range
    EXPECT_EQ(AlarmRules::checkEntry(alarms, 205, 6924), Indexes{});
    EXPECT_EQ(alarms[0].rxTunedHere, QList<qint64>{205});
    EXPECT_EQ(AlarmRules::checkEntry(alarms, 205, 7000), Indexes{});     // leaves
    EXPECT_TRUE(alarms[0].rxTunedHere.isEmpty());
    EXPECT_EQ(AlarmRules::checkEntry(alarms, 205, 6926), Indexes{0});    // enters again
}

// A frequency of 0 is an empty channel. It removes the key from every alarm without testing
// ranges, so it never enters "-5", which reads 0 to 5. The disabled alarm still recorded key 7 at
// 6925.
TEST(AlarmRulesCheck, EmptyChannelLeavesEveryAlarmWithoutReadingRanges)
{
    QList<AlarmClass> alarms{makeAlarm("-5", true), makeAlarm("6925", false)};
    EXPECT_EQ(AlarmRules::checkEntry(alarms, 7, 6925), Indexes{});
    EXPECT_EQ(alarms[1].rxTunedHere, QList<qint64>{7});
    // "-5" reads as 0 to 5, yet an empty channel never enters it.
    EXPECT_EQ(AlarmRules::checkEntry(alarms, 7, 0), Indexes{});
    EXPECT_EQ(AlarmRules::checkEntry(alarms, 7, -3), Indexes{});
    EXPECT_TRUE(alarms[0].rxTunedHere.isEmpty());
    EXPECT_TRUE(alarms[1].rxTunedHere.isEmpty());
}

TEST(AlarmRulesCheck, DisabledAlarmsTrackButNeverNotify)
{
    QList<AlarmClass> alarms{makeAlarm("7000-7300", false)};
    EXPECT_EQ(AlarmRules::checkEntry(alarms, 1, 7100), Indexes{});
    EXPECT_EQ(AlarmRules::checkEntry(alarms, 2, 7200), Indexes{});
    EXPECT_EQ(alarms[0].rxTunedHere, (QList<qint64>{1, 2}));
    alarms[0].enabled = true;
    // Already inside: enabling the alarm alone does not notify.
    EXPECT_EQ(AlarmRules::checkEntry(alarms, 1, 7100), Indexes{});
    EXPECT_EQ(AlarmRules::checkEntry(alarms, 3, 7100), Indexes{0});
}

TEST(AlarmRulesCheck, OverlappingAlarmsEachNotifyInListOrder)
{
    QList<AlarmClass> alarms{makeAlarm("7000-7300", true), makeAlarm("6925", true), makeAlarm("7100", true),
                             makeAlarm("7050-7150", false)};
    // 7100 lies in 7000-7300 and in 7099-7101, but not in 6924-6926. The disabled 7050-7150
    // records the key but is not returned. Indexes come back in list order.
    EXPECT_EQ(AlarmRules::checkEntry(alarms, 101, 7100), (Indexes{0, 2}));
    EXPECT_EQ(alarms[3].rxTunedHere, QList<qint64>{101});
    EXPECT_TRUE(alarms[1].rxTunedHere.isEmpty());
}

TEST(AlarmRulesCheck, ChannelsAreTrackedApart)
{
    QList<AlarmClass> alarms{makeAlarm("6925", true)};
    // Slot 0 and slot 1 give keys 1 and 101. Each enters on its own, and emptying key 1 leaves 101
    // recorded.
    EXPECT_EQ(AlarmRules::checkEntry(alarms, AlarmRules::channelKey(0, 1), 6925), Indexes{0});
    EXPECT_EQ(AlarmRules::checkEntry(alarms, AlarmRules::channelKey(1, 1), 6925), Indexes{0});
    EXPECT_EQ(AlarmRules::checkEntry(alarms, AlarmRules::channelKey(0, 1), 0), Indexes{});
    EXPECT_EQ(alarms[0].rxTunedHere, QList<qint64>{101});
}

TEST(AlarmRulesCheck, NoAlarmsNothingHappens)
{
    // With no alarms, checkEntry returns nothing and adds nothing.
    QList<AlarmClass> alarms;
    EXPECT_TRUE(AlarmRules::checkEntry(alarms, 1, 6925).isEmpty());
    EXPECT_TRUE(alarms.isEmpty());
}

} // namespace
