#include "PollingFixture.h"

namespace {

QString entry(int channel, qint64 hz, const char *mode, const char *address, const char *name = "owl")
{
    return QStringLiteral(R"({"i":%1,"n":"%2","g":"Lyon","f":%3,"m":"%4","t":"0:00:01","e":"","a":"%5"})")
        .arg(channel)
        .arg(QString::fromUtf8(name))
        .arg(hz)
        .arg(QString::fromUtf8(mode), QString::fromUtf8(address));
}

QString line(const QStringList &entries)
{
    return u'[' + entries.join(u',') + u']';
}

} // namespace

// Feeds /users lines straight to ProcessLine, one clock step apart.
class TrackingTest : public PollingFixture
{
protected:
    void SetUp() override
    {
        PollingFixture::SetUp();
        configureReceivers(1);
    }

    void feed(const QString &text)
    {
        setClock(t0.addSecs(5 * m_step++));
        window.ProcessLine(0, text);
    }

    int m_step = 0;
};

TEST_F(TrackingTest, QuietRepeatsOnlyRenewRowAndReplyTime)
{
    const QString same = line({entry(0, 7040000, "usb", "192.0.2.5")});
    feed(same);
    feed(same);
    EXPECT_EQ(logRows(0).size(), 1);
    EXPECT_EQ(notices().size(), 1);
    EXPECT_DOUBLE_EQ(app().lastReceivedStatusTimestamp[0], timeValue(t0.addSecs(5)));
    EXPECT_EQ(app().numLines[0], 1);
}

TEST_F(TrackingTest, WhatCountsAsAChange)
{
    feed(line({entry(0, 7040000, "usb", "192.0.2.5")}));
    // Another user on the same frequency and mode, and a frequency with the same
    // three-decimal kHz form: neither is a change.
    feed(line({entry(0, 7040000, "usb", "198.51.100.7", "ann")}));
    feed(line({entry(0, 7040000.4, "usb", "198.51.100.7", "ann")}));
    EXPECT_EQ(logRows(0).size(), 1);
    EXPECT_EQ(window.KiwiSDR[0].oldIP[0], "192.0.2.5");

    // A mode change alone ends the segment.
    feed(line({entry(0, 7040000, "lsb", "198.51.100.7", "ann")}));
    EXPECT_EQ(logRows(0).size(), 2);
    EXPECT_EQ(fileText("LOGDATA0.TXT").count(u'\n'), 1);
    ASSERT_EQ(notices().size(), 2);
    EXPECT_EQ(notices()[1].subtitle, "7040.000 lsb Logon") << "the address differs from the last one seen";
}

TEST_F(TrackingTest, AlreadyEmptyChannelStopsEarly)
{
    feed(line({R"({"i":1})"}));
    feed(line({R"({"i":1,"m":"am"})"}));
    EXPECT_TRUE(logRows(0).isEmpty());
    EXPECT_TRUE(window.KiwiSDR[0].oldLines[1].isEmpty());
    EXPECT_TRUE(debugLines().isEmpty());
    EXPECT_GT(app().lastReceivedStatusTimestamp[0], 0.0);
}

TEST_F(TrackingTest, FirstUserWithoutAddressIsNotNew)
{
    app().doNotifyLogonOff[0] = true;
    app().doNotifyFreqChange[0] = false;
    feed(line({entry(2, 7040000, "usb", "")}));
    EXPECT_EQ(logRows(0).size(), 1);
    EXPECT_FALSE(debugLines().contains("newUserOnKiwi"));
    EXPECT_TRUE(notices().isEmpty());
}

TEST_F(TrackingTest, IgnoredUsersAreLoggedButNotNotified)
{
    app().ignoreIP = "192.0.2.";
    AlarmClass alarm;
    alarm.range = "7040";
    alarm.enabled = true;
    app().alarms = {alarm};
    feed(line({entry(0, 7040000, "usb", "192.0.2.5"), entry(1, 7040000, "usb", "198.51.100.7")}));
    EXPECT_EQ(logRows(0).size(), 2);
    const QStringList debug = debugLines();
    EXPECT_EQ(debug.count("doNotify"), 2);
    EXPECT_EQ(debug.count("not ShouldIgnore"), 1);
    // Channel 1 is not ignored: its alarm notice, then its log-on notice.
    ASSERT_EQ(notices().size(), 2);
    EXPECT_EQ(notices()[0].subtitle, "7040 kHz");
    EXPECT_EQ(notices()[0].informativeText, "127.0.0.1  RX:1");
    EXPECT_EQ(notices()[1].subtitle, "7040.000 usb Logon");
}

TEST_F(TrackingTest, MainTabBlocksMoveWithChannelCounts)
{
    configureReceivers(2);
    window.ProcessLine(1, line({entry(0, 7040000, "usb", "a"), R"({"i":1})"}));
    window.ProcessLine(0, line({R"({"i":0})", R"({"i":1})", R"({"i":2})", R"({"i":3})"}));
    window.ProcessLine(1, line({entry(0, 7040000, "usb", "a"), R"({"i":1})"}));
    const QString port0 = app().port[0];
    const QString port1 = app().port[1];
    EXPECT_EQ(mainRows(), (QStringList{
        "127.0.0.1: " + port0 + " ", "RX0:", "RX1:", "RX2:", "RX3:", "",
        "127.0.0.1: " + port1 + " ", "RX0: 7040.000 usb (owl a, Lyon) 0:00:01 ", "RX1:"}));
}

// Each entry of a line is handled to its end before the next, in the order
// of the line: the channel rows are laid out for the line's entry count from
// the first entry on, and the log, the Debug tab and the notices follow the
// line's order, not the channel numbers.
TEST_F(TrackingTest, EntriesAreHandledInTheLinesOrder)
{
    feed(line({entry(2, 7100000, "lsb", "192.0.2.2", "b"), entry(0, 14074000, "usb", "192.0.2.0", "a"),
               entry(1, 3600000, "am", "192.0.2.1", "c")}));
    EXPECT_EQ(app().numLines[0], 3);
    const QString header = "127.0.0.1: " + app().port[0] + " ";
    EXPECT_EQ(mainRows(), (QStringList{header, "RX0: 14074.000 usb (a 192.0.2.0, Lyon) 0:00:01 ",
                                       "RX1: 3600.000 am (c 192.0.2.1, Lyon) 0:00:01 ",
                                       "RX2: 7100.000 lsb (b 192.0.2.2, Lyon) 0:00:01 "}));

    const QStringList logs = logRows(0);
    ASSERT_EQ(logs.size(), 3);
    EXPECT_TRUE(logs[0].endsWith("RX2: 7100.000 lsb (b 192.0.2.2, Lyon) 0:00:01 ")) << logs[0].toStdString();
    EXPECT_TRUE(logs[1].endsWith("RX0: 14074.000 usb (a 192.0.2.0, Lyon) 0:00:01 ")) << logs[1].toStdString();
    EXPECT_TRUE(logs[2].endsWith("RX1: 3600.000 am (c 192.0.2.1, Lyon) 0:00:01 ")) << logs[2].toStdString();
    EXPECT_EQ(debugLines(), (QStringList{"newUserOnKiwi", "2 192.0.2.2 7100.000 lsb b 192.0.2.2, Lyon", "doNotify",
                                         "not ShouldIgnore", "newUserOnKiwi",
                                         "0 192.0.2.0 14074.000 usb a 192.0.2.0, Lyon", "doNotify",
                                         "not ShouldIgnore", "newUserOnKiwi", "1 192.0.2.1 3600.000 am c 192.0.2.1, Lyon",
                                         "doNotify", "not ShouldIgnore"}));
    ASSERT_EQ(notices().size(), 3);
    EXPECT_EQ(notices()[0].subtitle, "7100.000 lsb Logon");
    EXPECT_EQ(notices()[1].subtitle, "14074.000 usb Logon");
    EXPECT_EQ(notices()[2].subtitle, "3600.000 am Logon");
}

// The second entry of a channel in one line meets what the first left: a
// change of its own, which closes the first one's segment.
TEST_F(TrackingTest, LaterEntryOfAChannelSeesTheEarlierOne)
{
    feed(line({entry(0, 7040000, "usb", "192.0.2.5"), entry(0, 7050000, "usb", "192.0.2.5"),
               entry(0, 7050000, "usb", "192.0.2.5")}));
    const QStringList logs = logRows(0);
    ASSERT_EQ(logs.size(), 2);
    EXPECT_TRUE(logs[0].contains("RX0: 7040.000 usb")) << logs[0].toStdString();
    EXPECT_TRUE(logs[1].contains("RX0: 7050.000 usb")) << logs[1].toStdString();
    EXPECT_EQ(fileText("LOGDATA0.TXT").count(u'\n'), 1) << "the 7040 kHz segment's record";
    EXPECT_EQ(window.KiwiSDR[0].oldLines[0], "7050.000 usb");
    EXPECT_EQ(window.KiwiSDR[0].receiverTunings[0].frequency, 7050.0);
    EXPECT_EQ(debugLines().count("newUserOnKiwi"), 1) << "the same user, retuned";
}
