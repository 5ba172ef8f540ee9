/*
 * Checks the desktop pieces against fakes on the session bus. DBusNotifier is tested against a
 * fake notification service, ProcessActivity against FakeLogind, and SystemServices::revealFile
 * against FakeFileManager, while UrlCatcher records what would have been opened by URL. Tests that
 * need a bus skip when none is connected. Some also pass a named connection that was never opened,
 * where the code must fall back to another route or do nothing.
 */
#include "FakeDesktopServices.h"
#include "platform/DBusNotifier.h"
#include "platform/ProcessActivity.h"
#include "platform/SystemServices.h"
#include "support/BusNameLease.h"
#include "support/FakeNotificationService.h"
#include "support/HangBound.h"
#include "support/UrlCatcher.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

namespace {

// Tests that talk over D-Bus call this first, so they skip rather than fail in a process with no
// session bus.
bool sessionBusAvailable()
{
    return QDBusConnection::sessionBus().isConnected();
}

} // namespace

TEST(DBusNotifier, PostsSummaryBodyAndSoundToTheNotificationService)
{
    if (!sessionBusAvailable())
        GTEST_SKIP() << "no session bus (run under dbus-run-session)";
    FakeNotificationService service;
    ASSERT_TRUE(service.isRegistered());

    DBusNotifier notifier;
    notifier.post(QStringLiteral("KiwiSDR Not Responding"), QStringLiteral("kiwi.local:8073"), QStringLiteral("Frog"));
    notifier.post(QStringLiteral("Logged on"), QString::fromUtf8("Jos\u00e9 \u2014 7.100 MHz"), QString());
    // The posts reach the service asynchronously, so the indexed reads wait until both have
    // arrived; an empty sound argument must leave the sound-name hint out entirely.
    ASSERT_TRUE(service.waitForCalls(2));

    EXPECT_EQ(service.calls()[0].appName, QStringLiteral("Tarnwick"));
    EXPECT_EQ(service.calls()[0].summary, QStringLiteral("KiwiSDR Not Responding"));
    EXPECT_EQ(service.calls()[0].body, QStringLiteral("kiwi.local:8073"));
    EXPECT_EQ(service.calls()[0].soundName, QStringLiteral("Frog"));
    EXPECT_EQ(service.calls()[1].body, QString::fromUtf8("Jos\u00e9 \u2014 7.100 MHz"));
    EXPECT_FALSE(service.calls()[1].hints.contains(QStringLiteral("sound-name")));
}

// Receivers choose their users' names; a server that reads bodies as markup
// gets them escaped, one that shows plain text gets them as they are.
TEST(DBusNotifier, BodiesAreEscapedForServersThatReadMarkup)
{
    if (!sessionBusAvailable())
        GTEST_SKIP() << "no session bus (run under dbus-run-session)";
    const QString name = QStringLiteral("<a href=\"http://x.example/\">Bob</a> & <b>co</b>");
    // Each server kind pairs the capabilities the fake advertises with the body it must receive:
    // only with body-markup are angle brackets, ampersands and quotes turned into entities.
    const struct {
        const char *name;
        QStringList capabilities;
        QString body;
    } servers[] = {
        {"plain text", {"body", "sound"}, name},
        {"markup",
         {"body", "body-markup", "sound"},
         QStringLiteral("&lt;a href=&quot;http://x.example/&quot;&gt;Bob&lt;/a&gt; &amp; &lt;b&gt;co&lt;/b&gt;")},
    };
    for (const auto &server : servers) {
        SCOPED_TRACE(server.name);
        FakeNotificationService service;
        ASSERT_TRUE(service.isRegistered());
        service.setCapabilities(server.capabilities);
        DBusNotifier notifier;
        // The notifier learns the server's capabilities asynchronously and the escaping depends on
        // them, so the post waits until they are known.
        EVENTUALLY_TRUE(notifier.capabilitiesKnown());
        notifier.post(QStringLiteral("Logged on"), name, QString());
        ASSERT_TRUE(service.waitForCalls(1));
        EXPECT_EQ(service.calls()[0].summary, QStringLiteral("Logged on"));
        EXPECT_EQ(service.calls()[0].body, server.body);
    }
}

// A receiver's address from the settings reaches a notice whole; the server
// is given its start and how long it was, cut before it is escaped.
TEST(DBusNotifier, LongTextsReachTheServerCut)
{
    if (!sessionBusAvailable())
        GTEST_SKIP() << "no session bus (run under dbus-run-session)";
    FakeNotificationService service;
    ASSERT_TRUE(service.isRegistered());
    service.setCapabilities({"body", "body-markup"});
    DBusNotifier notifier;
    EVENTUALLY_TRUE(notifier.capabilitiesKnown());
    // The address is 3 + 1048576 = 1048579 characters, so the summary with " kHz" is 1048583 and
    // the body with "KiwiSDR " is 1048587. Each is cut to its first 1024 characters (3 + 1021 and
    // 11 + 1013), followed by its full length. Only the body is escaped, after the cut, so its &
    // becomes &amp; without moving the cut.
    const QString address = QStringLiteral("a&b") + QString(1024 * 1024, u'a');
    notifier.post(address + QStringLiteral(" kHz"), QStringLiteral("KiwiSDR ") + address, QString());
    ASSERT_TRUE(service.waitForCalls(1));
    EXPECT_EQ(service.calls()[0].summary, QStringLiteral("a&b") + QString(1021, u'a')
                                              + QStringLiteral("... (1048583 characters)"));
    EXPECT_EQ(service.calls()[0].body, QStringLiteral("KiwiSDR a&amp;b") + QString(1013, u'a')
                                           + QStringLiteral("... (1048587 characters)"));
}

TEST(DBusNotifier, WithoutABusNothingHappens)
{
    // A connection name that was never opened gives a disconnected connection; post only has to
    // return without effect.
    DBusNotifier notifier(QDBusConnection(QStringLiteral("no-such-connection")));
    notifier.post(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("Frog"));
}

TEST(ProcessActivity, HoldsTheLogindLockUntilReleased)
{
    if (!sessionBusAvailable())
        GTEST_SKIP() << "no session bus (run under dbus-run-session)";
    FakeLogind logind;
    ASSERT_TRUE(logind.isRegistered());

    // begin gives an empty handle when no lock can be taken; the lock is granted by a reply from
    // the fake, so the test waits for isHeld before checking what Inhibit received.
    auto activity = ProcessActivity::begin(QStringLiteral("Sync running"), QDBusConnection::sessionBus());
    ASSERT_TRUE(activity);
    ASSERT_TRUE(QTest::qWaitFor([&] { return activity->isHeld(); }, hangBoundMs));
    EXPECT_EQ(logind.lastArguments,
              (QStringList{"sleep:idle", "Tarnwick", "Sync running", "block"}));

    // While the lock is held the pipe stays open; letting go closes it (EOF).
    pollfd fd{logind.readEnd, POLLIN, 0};
    // With a zero timeout, poll returns 0 while a write end is still open; after reset lets go,
    // the read end turns readable and read returns 0, end of file rather than data.
    EXPECT_EQ(::poll(&fd, 1, 0), 0);
    activity.reset();
    EXPECT_EQ(::poll(&fd, 1, 1000), 1);
    char byte;
    EXPECT_EQ(::read(logind.readEnd, &byte, 1), 0);
}

TEST(ProcessActivity, QuietlyNoneWithoutABus)
{
    EXPECT_FALSE(ProcessActivity::begin(QStringLiteral("Sync running"),
                                        QDBusConnection(QStringLiteral("no-such-connection"))));
}

TEST(SystemServices, RevealFileAsksTheFileManager)
{
    if (!sessionBusAvailable())
        GTEST_SKIP() << "no session bus (run under dbus-run-session)";
    UrlCatcher catcher;
    FakeFileManager fileManager;
    ASSERT_TRUE(fileManager.isRegistered());
    // A name a shell would split or expand must arrive as one plain path.
    const QString path = QStringLiteral("/tmp/odd \"name\" $(x).txt");
    SystemServices::revealFile(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fileManager.shown.isEmpty(); }, hangBoundMs));
    ASSERT_EQ(fileManager.shown[0].size(), 1);
    // The path must come back from its file URI exactly, quotes, spaces and $( ) included, and
    // nothing may go through the URL fallback.
    EXPECT_EQ(QUrl(fileManager.shown[0][0]).toLocalFile(), path);
    EXPECT_TRUE(catcher.opened.isEmpty());
}

TEST(SystemServices, RevealFileOpensTheFolderWhenNoFileManagerAnswers)
{
    UrlCatcher catcher;
    SystemServices::revealFile(QStringLiteral("/tmp/some folder/LOG0.TXT"),
                               QDBusConnection(QStringLiteral("no-such-connection")));
    // With a connection that was never opened, the parent folder is opened at once, so no wait is
    // needed here.
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened[0].toLocalFile(), QStringLiteral("/tmp/some folder"));

    if (!sessionBusAvailable())
        return;
    // Hold the file manager's name without serving it, so that no fake file
    // manager of a test running alongside can answer in its place.
    const QString holderName = QStringLiteral("tarnwick-silent-filemanager");
    {
        // The name is held only inside this block, and the holding connection is dropped after the
        // lease has let go of it.
        const BusNameLease silent(QDBusConnection::connectToBus(QDBusConnection::SessionBus, holderName),
                                  QStringLiteral("org.freedesktop.FileManager1"));
        ASSERT_TRUE(silent.isHeld());
        catcher.opened.clear();
        // This call goes over the default session bus to a name that never answers, so the folder
        // is opened only later, and the test waits for it.
        SystemServices::revealFile(QStringLiteral("/tmp/other/LOG1.TXT"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !catcher.opened.isEmpty(); }, hangBoundMs));
        EXPECT_EQ(catcher.opened[0].toLocalFile(), QStringLiteral("/tmp/other"));
    }
    QDBusConnection::disconnectFromBus(holderName);
}

TEST(SystemServices, OpenUrlGoesToTheBrowserHandler)
{
    UrlCatcher catcher;
    SystemServices::openUrl(QUrl(QStringLiteral("http://tarnwick.example/software/tarnwick.html")));
    // openUrl reaches the catcher before it returns, as this immediate size check relies on.
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened[0].host(), QStringLiteral("tarnwick.example"));
}

TEST(SystemServices, OsVersionIsSane)
{
    const auto version = SystemServices::osVersion();
    // Only ranges are checked: both parts are non-negative and the letter is a single character.
    EXPECT_GE(version.major, 0);
    EXPECT_GE(version.minor, 0);
    EXPECT_EQ(SystemServices::osLetter().size(), 1);
}

