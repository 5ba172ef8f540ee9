/*
 * Runs alarms end to end through the main window's polling. A fake receiver serves a /users page,
 * each poll() drives one tick by hand, and a recording notifier keeps what would be posted. Ignore
 * rules come from app().ignoreIP and from a range file in the documents folder. The tests check
 * that those rules hold back notices, and that the ignored channels still report once the rules
 * are lifted.
 */
#include "app/App.h"
#include "mainwindow/Window1.h"
#include "platform/Folders.h"
#include "support/FakeReceiver.h"
#include "support/HangBound.h"
#include "support/MainWindowOfTheTest.h"
#include "support/RecordingNotifier.h"
#include "support/SettingsReset.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Alarms and ignore rules on the real road: a fake receiver's /users page
// polled by the main window, notices caught by a recording notifier.
class AlarmUsersPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The receiver must be listening before its address and port are handed to setReceivers.
        ASSERT_TRUE(kiwi.start());
        kiwi.setChannelCount(4);
        // With the timer stopped, ticks come only from poll(), so notice counts are exact.
        window1().Timer1()->stop(); // the test decides when a tick happens
        setReceivers({kiwi.address()}, {QString::number(kiwi.port())});
        notices = &installRecordingNotifier();
    }
    void TearDown() override
    {
        // The ignore file lives in the shared documents folder, not a temporary one, so it must be
        // removed here.
        installRecordingNotifier();
        QFile::remove(ignorePath());
    }

    static QString ignorePath() { return QDir(Folders::documentsFolder()).filePath(u"tarnwick-ignore.txt"_qs); }

    // One tick of the polling, waiting until the receiver's /users line has
    // been handled.
    void poll()
    {
        // -1 marks the line as not yet handled. Without this reset, the previous tick's count
        // would end the wait at once.
        app().numLines[0] = -1;
        window1().Timer1_Action();
        ASSERT_TRUE(QTest::qWaitFor([] { return app().numLines[0] >= 0; }, hangBoundMs));
    }

    // hz is in hertz, and notices show kHz: 7100000 appears as "7100 kHz".
    void tune(int channel, const QString &address, double hz)
    {
        FakeReceiver::User user;
        user.name = u"listener"_qs;
        user.location = u"Lyon, FR"_qs;
        user.address = address;
        user.hz = hz;
        kiwi.connectUser(channel, user);
    }

    QStringList posted() const
    {
        QStringList out;
        for (const auto &n : notices->notices)
            out << n.subtitle + u'|' + n.informativeText;
        return out;
    }

    static AlarmClass alarm(const QString &range)
    {
        AlarmClass a;
        a.range = range;
        a.enabled = true;
        return a;
    }

    CleanSettings settings;
    MainWindowOfTheTest ownWindow;
    FakeReceiver kiwi;
    RecordingNotifier *notices = nullptr;
};

TEST_F(AlarmUsersPage, ChannelEnteringAnAlarmIsNotifiedOnce)
{
    app().alarms = {alarm(u"7000-7300"_qs)};
    tune(1, u"192.0.2.5"_qs, 7100000);
    poll();
    poll();
    kiwi.retune(1, 7250000, u"lsb"_qs); // moves within the range
    poll();
    // Only the first poll reports. The repeat poll and the retune stay inside the range. The
    // notice names the polled receiver and channel, not the listener's address.
    EXPECT_EQ(posted(), QStringList{u"7100 kHz|127.0.0.1  RX:1"_qs});

    // Disconnecting empties the channel and rearms the alarm, so a later tune to 7050500 Hz
    // reports "7050.5 kHz".
    kiwi.disconnectUser(1);
    poll();
    tune(1, u"203.0.113.4"_qs, 7050500);
    poll();
    EXPECT_EQ(posted(), (QStringList{u"7100 kHz|127.0.0.1  RX:1"_qs, u"7050.5 kHz|127.0.0.1  RX:1"_qs}));
}

TEST_F(AlarmUsersPage, IgnoredEntriesRaiseNoAlarmAndKeepTheirState)
{
    app().alarms = {alarm(u"14000-14350"_qs), alarm(u"7100"_qs)};
    app().ignoreIP = u"192.0.2."_qs;
    QFile file(ignorePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // This range covers 14070 kHz, the frequency tuned on channel 2 below.
    file.write("14000-14100\n");
    file.close();

    tune(0, u"192.0.2.9"_qs, 7100000);    // ignored by its address
    tune(2, u"198.51.100.7"_qs, 14070000); // ignored by the file's range
    poll();
    EXPECT_TRUE(posted().isEmpty());

    QFile::remove(ignorePath());
    app().ignoreIP.clear();
    // With both rules lifted, the unchanged channels now report. Channel 0 comes before channel 2.
    poll();
    EXPECT_EQ(posted(), (QStringList{u"7100 kHz|127.0.0.1  RX:0"_qs, u"14070 kHz|127.0.0.1  RX:2"_qs}));
}

} // namespace
