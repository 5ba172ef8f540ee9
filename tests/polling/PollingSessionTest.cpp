/*
 * Drives whole polling sessions through PollingFixture and checks what they leave behind: log rows
 * and LOG0.TXT, tab-separated tuning records in LOGDATA0.TXT, Debug lines, notices and the Main
 * tab. Further cases turn Save and the notify boxes off, silence one receiver of three until it
 * reads "No reply since", drop every request of a receiver that has never answered, send notices
 * to a fake D-Bus service, and hold each /users answer past the next tick.
 */
#include "PollingFixture.h"

#include "platform/DBusNotifier.h"
#include "support/FakeNotificationService.h"
#include "support/HangBound.h"
#include "support/SlowLinkGate.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

// Fields run name, location, address, Hz, mode, connected time and a last text; the row shows
// "(name address, location)", 7040000 Hz becomes "7040.000", and an empty last text leaves a
// trailing space where ann's shows "FT8".
FakeReceiver::User owl()
{
    return {"night owl", "Lyon, FR", "192.0.2.5", 7040000, "usb", "0:01:05", ""};
}

FakeReceiver::User ann()
{
    return {"ann", "Oslo", "198.51.100.7", 14074000, "usb", "0:00:10", "FT8"};
}

} // namespace

// A scripted session of two users on one receiver gives exactly these log
// lines, tuning records, Debug lines, notices and Main tab rows.
TEST_F(PollingFixture, ScriptedSessionOnOneReceiver)
{
    configureReceivers(1);
    const QString port = app().port[0];
    {
        // An existing LOG0.TXT shows that the log is appended to: the file check below expects its
        // old line first.
        QFile old(QDir(programFolder.path()).filePath("LOG0.TXT"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an earlier run\n");
    }

    // Ticks 5 s apart: owl logs on; owl retunes while ann logs on; owl leaves; then nothing
    // changes, which adds no line anywhere.
    kiwi(0).connectUser(0, owl());
    tickAndWaitAll(t0);
    kiwi(0).retune(0, 7074000, "usb");
    kiwi(0).connectUser(1, ann());
    tickAndWaitAll(t0.addSecs(5));
    kiwi(0).disconnectUser(0);
    tickAndWaitAll(t0.addSecs(10));
    tickAndWaitAll(t0.addSecs(15)); // nothing changes

    const QStringList expectedLog = {
        "12/13/26 10:00:00 RX0: 7040.000 usb (night owl 192.0.2.5, Lyon, FR) 0:01:05 ",
        "12/13/26 10:00:05 RX0: 7074.000 usb (night owl 192.0.2.5, Lyon, FR) 0:01:05 ",
        "12/13/26 10:00:05 RX1: 14074.000 usb (ann 198.51.100.7, Oslo) 0:00:10 FT8",
        "12/13/26 10:00:10 RX0: Logged out",
    };
    EXPECT_EQ(logRows(0), expectedLog);
    EXPECT_EQ(fileText("LOG0.TXT"), "an earlier run\n" + expectedLog.join('\n') + '\n');

    const QString start = QString::number(qint64(timeValue(t0)));
    const QString retuned = QString::number(qint64(timeValue(t0.addSecs(5))));
    const QString left = QString::number(qint64(timeValue(t0.addSecs(10))));
    // One record per finished segment: owl at 7040 from t0 to the retune at +5 s, then at 7074
    // from +5 s to the logout at +10 s. Ann's segment has not ended, so it has no record.
    EXPECT_EQ(fileText("LOGDATA0.TXT"),
              "0\t7040\tusb\tnight owl\tLyon, FR\t192.0.2.5\t\t" + start + '\t' + retuned + "\t\n"
              + "0\t7074\tusb\tnight owl\tLyon, FR\t192.0.2.5\t\t" + retuned + '\t' + left + "\t\n");

    // A logon or logout is preceded by newUserOnKiwi and a retune is not; each change line is
    // followed by doNotify and not ShouldIgnore, and the logout's empty fields give "0  .000   ,
    // ".
    EXPECT_EQ(debugLines(), (QStringList{
        "newUserOnKiwi",
        "0 192.0.2.5 7040.000 usb night owl 192.0.2.5, Lyon, FR",
        "doNotify",
        "not ShouldIgnore",
        "0 192.0.2.5 7074.000 usb night owl 192.0.2.5, Lyon, FR",
        "doNotify",
        "not ShouldIgnore",
        "newUserOnKiwi",
        "1 198.51.100.7 14074.000 usb ann 198.51.100.7, Oslo",
        "doNotify",
        "not ShouldIgnore",
        "newUserOnKiwi",
        "0  .000   , ",
        "doNotify",
        "not ShouldIgnore",
    }));

    ASSERT_EQ(notices().size(), 4);
    // Only a logon adds " Logon"; the retune's subtitle is the plain frequency and mode.
    const QStringList subtitles = {"7040.000 usb Logon", "7074.000 usb", "14074.000 usb Logon", "RX0:"};
    const QStringList texts = {"night owl 192.0.2.5, Lyon, FR", "night owl 192.0.2.5, Lyon, FR",
                               "ann 198.51.100.7, Oslo", "Logged out"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(notices()[i].subtitle, subtitles[i]);
        EXPECT_EQ(notices()[i].informativeText, texts[i]);
        EXPECT_EQ(notices()[i].soundName, "Frog");
    }

    // The receiver's block: its status row, then one row per channel, with RX0 blank again after
    // the logout.
    EXPECT_EQ(mainRows(), (QStringList{
        "127.0.0.1: " + port + " Status OK KiwiSDR_v1.665 GPS:8 4 240 12345  uptime: 2.0 hours   SNR: 23 17   Test dipole",
        "RX0:",
        "RX1: 14074.000 usb (ann 198.51.100.7, Oslo) 0:00:10 FT8",
        "RX2:",
        "RX3:",
    }));
    EXPECT_EQ(window.KiwiSDR[0].name, "Fake KiwiSDR");
    EXPECT_EQ(app().numLines[0], 4);
}

// Without "Save" nothing reaches the files; the log list still gets its rows,
// and notify boxes that are off give no notices (the Debug lines stay).
TEST_F(PollingFixture, SaveAndNotifyBoxesOff)
{
    configureReceivers(1, false, false, false);
    kiwi(0).connectUser(2, owl());
    tickAndWaitAll(t0);
    kiwi(0).retune(2, 7041000, "lsb");
    tickAndWaitAll(t0.addSecs(5));
    EXPECT_EQ(logRows(0).size(), 2);
    EXPECT_EQ(fileText("LOG0.TXT"), "<missing>");
    EXPECT_EQ(fileText("LOGDATA0.TXT"), "<missing>");
    EXPECT_TRUE(notices().isEmpty());
    // With the notify boxes off no doNotify line appears, yet the change itself still reaches the
    // Debug tab.
    EXPECT_FALSE(debugLines().contains("doNotify"));
    EXPECT_TRUE(debugLines().contains("2 192.0.2.5 7041.000 lsb night owl 192.0.2.5, Lyon, FR"));
}

// Three receivers; one stops answering. Once 60 seconds have passed it reads
// "No reply since" and, with "Status" set, posts one notice per tick, while the
// others keep updating.
TEST_F(PollingFixture, SilentReceiverAmongThree)
{
    configureReceivers(3);
    app().prefsCheckStatusAndAlarm = true;
    for (int i = 0; i < 3; ++i)
        kiwi(i).setChannelCount(2);
    tickAndWaitAll(t0);
    tickAndWaitAll(t0.addSecs(5));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(app().kiwiStatusMsg[i].startsWith("Status OK KiwiSDR_v1.665")) << i;

    FakeReceiver::Response silent;
    silent.noAnswer = true;
    kiwi(1).setOverride("/users", silent);
    kiwi(1).setOverride("/status", silent);
    // Receiver 1 last replied at +5 s. At +64 that is 59 s and it still reads Status OK; at +66 it
    // is 61 s, past 60 s, so its status turns.
    tickAndWait(t0.addSecs(30), {0, 2});
    tickAndWait(t0.addSecs(64), {0, 2});
    EXPECT_TRUE(app().kiwiStatusMsg[1].startsWith("Status OK")) << "59 seconds is not yet silent";
    EXPECT_TRUE(notices().isEmpty());

    kiwi(0).connectUser(0, owl());
    notices();
    tickAndWait(t0.addSecs(66), {0, 2});
    EXPECT_TRUE(app().kiwiStatusMsg[0].startsWith("Status OK"));
    EXPECT_TRUE(app().kiwiStatusMsg[2].startsWith("Status OK"));
    EXPECT_EQ(app().kiwiStatusMsg[1], "No reply since 12/13/26  10:00 AM  61 seconds");
    const QStringList rows = mainRows();
    // rows[4] holds receiver 1's status, so blocks start four rows apart; the third starts at row
    // 8 and ends at row 10 after its two channel rows.
    ASSERT_EQ(rows.size(), 11) << "the last block ends at its last channel row";
    EXPECT_EQ(rows[4], "127.0.0.1: " + app().port[1] + " No reply since 12/13/26  10:00 AM  61 seconds");
    EXPECT_EQ(rows[1], "RX0: 7040.000 usb (night owl 192.0.2.5, Lyon, FR) 0:01:05 ");

    auto notResponding = [this] {
        int n = 0;
        for (const auto &notice : notices())
            n += notice.subtitle == "KiwiSDR Not Responding" ? 1 : 0;
        return n;
    };
    EXPECT_EQ(notResponding(), 1);
    const auto it = std::find_if(notices().begin(), notices().end(),
                                 [](const auto &n) { return n.subtitle == "KiwiSDR Not Responding"; });
    EXPECT_EQ(it->informativeText, "KiwiSDR 127.0.0.1 might be down?");
    tickAndWait(t0.addSecs(71), {0, 2});
    EXPECT_EQ(notResponding(), 2) << "one notice on every tick while silent";

    // With Status off the notices stop, yet the status text still reads No reply since.
    app().prefsCheckStatusAndAlarm = false;
    tickAndWait(t0.addSecs(76), {0, 2});
    EXPECT_EQ(notResponding(), 2);
    EXPECT_TRUE(app().kiwiStatusMsg[1].startsWith("No reply since"));

    kiwi(1).clearOverride("/users");
    kiwi(1).clearOverride("/status");
    tickAndWaitAll(t0.addSecs(81));
    tickAndWaitAll(t0.addSecs(86));
    EXPECT_TRUE(app().kiwiStatusMsg[1].startsWith("Status OK")) << "answers again";
}

// A receiver that has never answered waits for its first reply and never
// raises the notice; a status request that fails leaves a Debug line.
TEST_F(PollingFixture, NeverAnsweredAndFailedStatus)
{
    configureReceivers(1);
    app().prefsCheckStatusAndAlarm = true;
    // Every request to the fake has its connection dropped, so no reply ever arrives.
    FakeReceiver::Response dropped;
    dropped.dropConnection = true;
    kiwi(0).setOverride("/users", dropped);
    kiwi(0).setOverride("/status", dropped);
    QSignalSpy statusError(window.myStatusSockets[0], &HttpSocket::error);
    setClock(t0);
    window.Timer1_Action();
    // Waits for the status request's error; the Debug line below shows its first argument as the
    // code.
    ASSERT_TRUE(statusError.wait(hangBoundMs));
    setClock(t0.addSecs(120));
    window.Timer1_Action();
    // Even 120 s on, a slot that has never replied reads Waiting for first reply and, with Status
    // on, raises no notice.
    EXPECT_EQ(app().kiwiStatusMsg[0], "Waiting for first reply");
    EXPECT_TRUE(notices().isEmpty());
    EXPECT_EQ(mainRows().value(0), "127.0.0.1: " + app().port[0] + " Waiting for first reply");
    const QString expected = QStringLiteral("Error %1 kiwi: 0").arg(statusError[0][0].toInt());
    EXPECT_EQ(debugLines().value(0), expected);
}

// The same notices reach the desktop's notification service over the session
// bus (a fake service on the private bus the test run starts).
TEST_F(PollingFixture, NoticesReachTheNotificationService)
{
    FakeNotificationService service;
    if (!service.isRegistered())
        GTEST_SKIP() << "no session bus";
    // Replaces the recording notifier; TearDown puts a recording one back.
    app().setNotifier(std::make_unique<DBusNotifier>());
    configureReceivers(1, false, true, true);
    kiwi(0).connectUser(0, owl());
    tickAndWaitAll(t0);
    kiwi(0).disconnectUser(0);
    tickAndWaitAll(t0.addSecs(5));
    // Two calls: owl's logon, then the logout.
    ASSERT_TRUE(service.waitForCalls(2));
    EXPECT_EQ(service.calls()[0].summary, "7040.000 usb Logon");
    EXPECT_EQ(service.calls()[0].body, "night owl 192.0.2.5, Lyon, FR");
    EXPECT_EQ(service.calls()[0].soundName, "Frog");
    EXPECT_EQ(service.calls()[1].summary, "RX0:");
    EXPECT_EQ(service.calls()[1].body, "Logged out");
}

// A receiver slower than the polling period never delivers its page: each
// tick's request abandons the one before.
TEST_F(PollingFixture, SlowerThanThePeriodNeverDelivers)
{
    configureReceivers(1);
    kiwi(0).connectUser(0, owl());
    // Each answer comes only after the next tick, once the test lets it go.
    SlowLinkGate late;
    FakeReceiver::Response slow;
    slow.body = kiwi(0).usersBody();
    // The gate holds each /users answer until it is opened.
    slow.slowLink = SlowLink{-1, false, &late, true};
    kiwi(0).setOverride("/users", slow);
    QSignalSpy pages(window.mySockets[0], &HttpSocket::pageReceived);
    QSignalSpy requests(&kiwi(0), &FakeReceiver::requestReceived);
    for (int tick = 0; tick < 3; ++tick) {
        setClock(t0.addSecs(5 * tick));
        window.Timer1_Action();
        const int before = kiwi(0).requestCount("/users");
        // Waits until this tick's /users request has reached the fake, checking the count after
        // each requestReceived.
        while (kiwi(0).requestCount("/users") == before)
            ASSERT_TRUE(requests.wait(hangBoundMs));
    }
    // The last tick's request is given up as well, so once the gate opens all three held answers
    // meet connections already abandoned.
    window.mySockets[0]->abandon();
    late.open();
    // Every answer has reached a connection already given up.
    EVENTUALLY_TRUE(late.allEnded());
    EXPECT_EQ(late.held(), 3);
    EXPECT_TRUE(pages.isEmpty());
    EXPECT_TRUE(logRows(0).isEmpty());
    // No /users page was handled, so no reply time was ever set.
    EXPECT_EQ(app().lastReceivedStatusTimestamp[0], 0.0);
}
