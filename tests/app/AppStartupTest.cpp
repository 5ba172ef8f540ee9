/*
 * Tests the program's start and quit through the app object: opening reads the stored settings
 * into the main window, its timer and the menu, then asks the version server; a switched-off check
 * asks nothing; the menu item flips that setting; quitting by the menu, by a plain quit or by a
 * termination signal writes the settings file; and the About and website items show the expected
 * text and link. Each fixture test points the version server at a local server that answers 200 to
 * every request and keeps each one, while a second local server gives the receiver address and
 * port stored in the settings.
 */
#include "DialogAnswerer.h"

#include "app/App.h"
#include "app/MainMenuBar.h"
#include "app/PrefsFile.h"
#include "app/VersionCheck.h"
#include "mainwindow/Window1.h"
#include "platform/QuitSignals.h"
#include "support/HangBound.h"
#include "support/LocalHttpServer.h"
#include "support/MainWindowOfTheTest.h"
#include "support/RoundTrip.h"
#include "support/SettingsReset.h"
#include "support/UrlCatcher.h"

#include "BuildConfig.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace {

// The program's start and quit. Each test puts back what they change: the
// settings, the version server, the menu item, the main window and the
// sleep inhibition the opening takes.
class AppStartupTest : public ::testing::Test
{
protected:
    // Runs before any opening in the test body, so every version request the program sends goes to
    // this local server.
    void SetUp() override
    {
        app().versionServer = versionServer.address();
        versionServer.setHandler([](const LocalHttpServer::Request &) { return LocalHttpServer::Response{200, "LATEST"}; });
    }
    // The steps run in this order: outstanding checks end first, then the settings are reset, then
    // the server address, the item's check mark and the sleep handle are put back.
    void TearDown() override
    {
        // A version check still under way would answer into a later test.
        EXPECT_TRUE(eventually([] { return app().findChildren<VersionCheck *>().isEmpty(); }));
        // Clears what the test stored, so the next test starts from the defaults.
        resetSettings();
        app().versionServer = previousVersionServer;
        checkItem->setChecked(checkItemWasChecked);
        app().SleepDisableHandle.reset();
    }

    // A stored set of settings whose receiver is a server of this test.
    void storeSettings(qint64 updateSecs, bool noUpdateCheck, bool statusBox)
    {
        // The count and the arrays are set together: growReceiverArrays makes room for slot 0
        // before the slot's fields are written.
        app().numberOfKiwiSDR = 1;
        app().growReceiverArrays(1);
        app().url[0] = QStringLiteral("127.0.0.1");
        app().port[0] = QString::number(receiver.port());
        app().numLines[0] = 4;
        app().updateSecs = updateSecs;
        app().noUpdateCheck = noUpdateCheck;
        app().prefsCheckStatusAndAlarm = statusBox;
        app().prefsUserNameMarkers = QStringLiteral("name");
        app().prefsAddressMarkers = QStringLiteral("labels.example");
        app().prefsPortMarkers = QStringLiteral("8073");
        app().prefsMarkerRangeHigh = 30000;
        // The values are written to the file first and the settings are reset after, so what the
        // opening then shows must have been read back from the file.
        app().WritePrefs();
        resetSettings(false);
    }

    // The version queries the server has had.
    qsizetype versionQueries() const
    {
        // Only requests whose target starts with "/version/" are counted; any other request to the
        // server is ignored.
        const QList<LocalHttpServer::Request> &all = versionServer.requests();
        return std::count_if(all.begin(), all.end(), [](const auto &r) { return r.target.startsWith("/version/"); });
    }

    static QByteArray fileBytes()
    {
        // A missing or unreadable file gives an empty array, which the callers compare like any
        // other content.
        QFile file(PrefsFile::path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Members start in declaration order, and all start before SetUp runs, so the server address
    // and the item's check state recorded here are the values from before the test changed them.
    const QString previousVersionServer = app().versionServer;
    QAction *const checkItem = menuItem(QStringLiteral("EditCheckForLatestVersion"));
    const bool checkItemWasChecked = checkItem->isChecked();
    MainWindowOfTheTest ownWindow;
    LocalHttpServer versionServer;
    LocalHttpServer receiver;
};

// The content sizes the main window is shown at.
class ShownSizes : public QObject
{
public:
    // The filter is installed on the whole application, so it sees the Show event of every object,
    // including a main window made after this object exists.
    ShownSizes() { qApp->installEventFilter(this); }
    ~ShownSizes() override { qApp->removeEventFilter(this); }

    QList<QSize> sizes;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only a Window1 being shown is recorded, with its content size at that moment.
        if (event->type() == QEvent::Show)
            if (const auto *window = qobject_cast<Window1 *>(watched))
                sizes.append(window->contentSize());
        // Returning false lets every event go on to its target unchanged.
        return false;
    }
};

} // namespace

// The timer's interval is in milliseconds: 3600 stored seconds give 3600 * 1000. The request is
// awaited for at most hangBoundMs, since the check runs in the background after Event_Open has
// returned.
TEST_F(AppStartupTest, OpenReadsSettingsFillsTheWindowAndChecksTheVersion)
{
    storeSettings(3600, false, true);
    app().Event_Open();

    EXPECT_EQ(app().updateSecs, 3600);
    EXPECT_TRUE(menuItem(QStringLiteral("EditCheckForLatestVersion"))->isChecked());
    EXPECT_EQ(window1().TextFieldUpdateRate()->text(), QStringLiteral("3600"));
    EXPECT_TRUE(window1().CheckBoxStatus()->isChecked());
    EXPECT_EQ(window1().findChild<QTimer *>(QStringLiteral("Timer1"))->interval(), 3600 * 1000);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return std::any_of(versionServer.requests().begin(), versionServer.requests().end(),
                           [](const auto &r) { return r.target.startsWith("/version/versionb.html?p="); });
    }, hangBoundMs));
}

// The window shows as laid out and takes the saved size once it is filled
// from the settings, all before Event_Open returns.
TEST_F(AppStartupTest, OpenShowsTheWindowAsLaidOutThenGivesItTheSavedSize)
{
    // The filter below is installed before Event_Open runs, so the new window's first show is
    // recorded.
    delete &window1(); // the opening below makes a new one
    app().prefsWindowWidth = 1000;
    app().prefsWindowHeight = 700;
    storeSettings(3600, true, true);
    ShownSizes shown;
    app().Event_Open();

    Window1 &window = window1();
    // Exactly one show, at the laid-out 866 by 600; the stored 1000 by 700 is applied afterwards
    // without a second Show event.
    EXPECT_EQ(shown.sizes, QList<QSize>{QSize(866, 600)});
    EXPECT_EQ(window.contentSize(), QSize(1000, 700));
    EXPECT_EQ(window.TextFieldUpdateRate()->text(), QStringLiteral("3600"));
    EXPECT_TRUE(window.CheckBoxStatus()->isChecked());
    EXPECT_EQ(window.Timer1()->interval(), 3600 * 1000);
    EXPECT_EQ(window.ListboxSetup()->rowCount(), 1);
}

TEST_F(AppStartupTest, SwitchedOffCheckSendsNoVersionRequest)
{
    // Update period 4, version check off, status box off.
    storeSettings(4, true, false);
    app().Event_Open();
    EXPECT_FALSE(menuItem(QStringLiteral("EditCheckForLatestVersion"))->isChecked());
    EXPECT_EQ(window1().TextFieldUpdateRate()->text(), QStringLiteral("4"));
    EXPECT_FALSE(window1().CheckBoxStatus()->isChecked());
    // A check would have been asked before this round trip.
    ASSERT_TRUE(roundTrip(versionServer.port()));
    EXPECT_EQ(versionQueries(), 0);
}

TEST_F(AppStartupTest, CheckForLatestVersionItemFlipsTheSetting)
{
    QAction *item = menuItem(QStringLiteral("EditCheckForLatestVersion"));
    item->setChecked(true);
    app().noUpdateCheck = false;
    // A dispatch with no window flips both the check mark and noUpdateCheck; triggering the item
    // flips both back.
    EXPECT_TRUE(mainMenuBar().dispatch(QStringLiteral("EditCheckForLatestVersion"), nullptr));
    EXPECT_FALSE(item->isChecked());
    EXPECT_TRUE(app().noUpdateCheck);
    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_FALSE(app().noUpdateCheck);
    ASSERT_TRUE(roundTrip(versionServer.port()));
    EXPECT_EQ(versionQueries(), 0); // no check starts during a run
}

TEST(App, VersionDataAndOwnEvents)
{
    // The short text is the three numbers, as the build's project version gives them.
    const QString version =
        QStringLiteral("%1.%2.%3").arg(App::majorVersion).arg(App::minorVersion).arg(App::revisionVersion);
    // The three numbers joined with dots must match the build's version string exactly.
    EXPECT_EQ(version, QString::fromLatin1(BuildConfig::version));
    EXPECT_EQ(App::Version(), version);
    EXPECT_EQ(App::LongVersion(), QStringLiteral("Tarnwick ") + version);
    EXPECT_EQ(QCoreApplication::applicationVersion(), version);
    EXPECT_TRUE(App::IsEventImplemented(QStringLiteral("Open")));
    EXPECT_TRUE(App::IsEventImplemented(QStringLiteral("CancelClose")));
    // Any name not implemented, the empty one included, gives false.
    for (const char *other : {"Activate", "Close", "UnhandledException", "NewDocument", ""})
        EXPECT_FALSE(App::IsEventImplemented(QString::fromLatin1(other))) << other;
}

TEST_F(AppStartupTest, AboutShowsNameAndVersion)
{
    // The answerer presses OK on each message box, so the About box cannot block the test.
    DialogAnswerer answerer(QStringLiteral("OK"));
    EXPECT_TRUE(mainMenuBar().dispatch(QStringLiteral("EditAboutTarnwick"), nullptr));
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_EQ(answerer.texts[0], QStringLiteral("Tarnwick Version: ") + App::Version());
}

TEST_F(AppStartupTest, QuitWritesThePreferences)
{
    storeSettings(4, false, false);
    app().ReadPrefs();
    const QByteArray stored = fileBytes();

    // Quitting with no change rewrites the same file.
    QFile::remove(PrefsFile::path());
    // The trigger is queued with a zero delay so it fires only once exec has started its loop;
    // exec returns when the quit is done.
    QTimer::singleShot(0, menuItem(QStringLiteral("FileQuit")), &QAction::trigger);
    app().exec();
    EXPECT_EQ(fileBytes(), stored);

    // A change made during the run reaches the file only through the quit.
    app().updateSecs = 9;
    // Changing a field in memory writes nothing until the quit.
    EXPECT_EQ(fileBytes(), stored);
    QTimer::singleShot(0, &app(), &QCoreApplication::quit);
    app().exec();
    // What was written equals the encoding of the current state, the changed period 9 included.
    EXPECT_EQ(fileBytes(), PrefsFile::encode(app()));
    EXPECT_NE(fileBytes(), stored);
}

TEST_F(AppStartupTest, TerminationSignalsQuitTheSameWay)
{
    // Each signal gets the same round: defaults read, one field changed, the signal raised from
    // inside the running loop, then the written file decoded back into reset settings must give
    // 42.
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        resetSettings();
        app().ReadPrefs(); // no file: the defaults
        app().updateSecs = 42;
        QuitSignals quitSignals;
        ASSERT_TRUE(quitSignals.isInstalled());
        // The signal is raised only after exec has begun, so the handler runs while the loop is
        // live.
        QTimer::singleShot(0, [signal] { std::raise(signal); });
        app().exec();
        const QByteArray written = fileBytes();
        ASSERT_FALSE(written.isEmpty());
        resetSettings();
        PrefsFile::decode(written, app());
        EXPECT_EQ(app().updateSecs, 42);
    }
}

TEST_F(AppStartupTest, VisitWebsiteOpensTheProductPage)
{
    // The catcher takes over the "https" scheme, so opening the page is recorded and no browser
    // starts.
    UrlCatcher browser({QStringLiteral("https")});
    EXPECT_TRUE(mainMenuBar().dispatch(QStringLiteral("FileVisitWebsiteForInstructions"), nullptr));
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened[0].toString(), QString::fromUtf8(BuildConfig::productPage));
    EXPECT_TRUE(browser.opened[0].path().endsWith(QStringLiteral("/software/tarnwick.html")));
}

