/*
 * Tests VersionCheck against a LocalHttpServer that the fixture sets as app().versionServer, so
 * every query and reply stays on this machine. Each test starts a VersionCheck that deletes itself
 * when done and waits for its QPointer to go null. It then inspects the requests the server
 * recorded, the dialog texts and buttons DialogAnswerer caught, the stored lastUpdateCheckVersion,
 * the URLs UrlCatcher caught, or the Debug tab. The App singleton is shared by all tests, so
 * TearDown resets its settings and restores the version server the fixture replaced.
 */
#include "DialogAnswerer.h"

#include "app/App.h"
#include "app/VersionCheck.h"
#include "mainwindow/Window1.h"
#include "platform/SystemServices.h"
#include "platform/TextUtil.h"
#include "support/HangBound.h"
#include "support/LocalHttpServer.h"
#include "support/MainWindowOfTheTest.h"
#include "support/ScopedTestCaTrust.h"
#include "support/SettingsReset.h"
#include "support/StalledNameServer.h"
#include "support/TestCertificates.h"
#include "support/UrlCatcher.h"

#include <QPointer>
#include <QTcpServer>
#include <QTest>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

class VersionCheckTest : public ::testing::Test
{
protected:
    // Runs after the member initializers, so previousVersionServer has already kept the value this
    // overwrites.
    void SetUp() override { app().versionServer = server.address(); }
    void TearDown() override
    {
        // Removes the preferences file and zeroes lastUpdateCheckVersion, which several tests
        // change.
        resetSettings();
        app().versionServer = previousVersionServer;
    }

    // Runs one check to its end: the object deletes itself when done.
    void runCheck(const QByteArray &reply)
    {
        // Each call replaces the handler, so every request of this check gets the same 200 reply.
        server.setHandler([reply](const LocalHttpServer::Request &) { return LocalHttpServer::Response{200, reply}; });
        QPointer<VersionCheck> check = new VersionCheck(&app());
        check->CheckForLatestVersion(2, QStringLiteral("https://tarnwick.example/software/tarnwick.html"));
        // The QPointer goes null only when the check deletes itself; the bound turns a check that
        // never ends into a failure instead of a hang.
        ASSERT_TRUE(QTest::qWaitFor([&] { return check.isNull(); }, hangBoundMs));
    }

    QString osPart() const
    {
        const auto os = SystemServices::osVersion();
        // Major and minor are each padded to two digits, then cut to four: major 14 and minor 5
        // give "1405", and a three-digit part such as 101 and minor 5 gives "1010".
        return SystemServices::osLetter()
            + QStringLiteral("%1%2").arg(os.major, 2, 10, QLatin1Char('0')).arg(os.minor, 2, 10, QLatin1Char('0')).left(4);
    }

    // Read at construction, before SetUp points versionServer at the local server.
    const QString previousVersionServer = app().versionServer;
    LocalHttpServer server;
};

} // namespace

TEST_F(VersionCheckTest, QuerySendsProductVersionSystemAndFiller)
{
    // This version's digits, unless a later skipped version replaces them.
    const QByteArray digits = QByteArray::number(App::majorVersion) + QByteArray::number(App::minorVersion)
                              + QByteArray::number(App::revisionVersion);
    const qint64 current = digits.toLongLong();
    // Skipped 0, -3 or the current version leave this version's digits. Current+1 replaces them.
    // 1000 is cut to "100", the three-character width of the version field.
    const struct {
        qint64 skipped;
        QByteArray sent;
    } cases[] = {{0, digits}, {current, digits}, {current + 1, QByteArray::number(current + 1)},
                 {1000, "100"}, {-3, digits}};
    for (const auto &c : cases) {
        app().lastUpdateCheckVersion = c.skipped;
        runCheck("LATEST");
        // Program number 2 is padded to "0002"; the trailing five zeros are the filler field.
        const QByteArray expected = "/version/versionb.html?p=0002" + c.sent + osPart().toLatin1() + "00000";
        ASSERT_FALSE(server.requests().isEmpty());
        EXPECT_EQ(server.requests().last().target, expected) << c.skipped;
        // The query value starts after the 25 characters of "/version/versionb.html?p="; its 17
        // characters are the field widths 4+3+1+4+5.
        EXPECT_EQ(server.requests().last().target.mid(25).size(), 17) << c.skipped;
        EXPECT_EQ(server.requests().last().method, QByteArray("GET"));
    }
}

TEST_F(VersionCheckTest, FieldsAreCutToTheirWidths)
{
    VersionCheck check;
    check.programNumber = "123456";
    check.version = "9871";
    check.OS = "MX";
    check.osVersion = "101500";
    check.rNum = "0000099";
    // Each field is cut to its width: "123456" to "1234", "9871" to "987", "MX" to "M", "101500"
    // to "1015", "0000099" to "00000".
    EXPECT_EQ(check.queryValue(), QStringLiteral("1234987M101500000"));
}

TEST_F(VersionCheckTest, FirstWordAndDigits)
{
    EXPECT_EQ(VersionCheck::firstWord("LATEST"), QStringLiteral("LATEST"));
    EXPECT_EQ(VersionCheck::firstWord("LATEST and more"), QStringLiteral("LATEST"));
    // A leading space ends the first word at once, giving an empty word.
    EXPECT_EQ(VersionCheck::firstWord(" 2.5.0"), QString());
    EXPECT_EQ(VersionCheck::firstWord(""), QString());
    // Only a space breaks a word; the newline stays inside it.
    EXPECT_EQ(VersionCheck::firstWord("2.5.0\nnext"), QStringLiteral("2.5.0\nnext"));
    EXPECT_EQ(VersionCheck::versionDigits(QStringLiteral("2.5.0")), QStringLiteral("250"));
    // Dots are dropped, not used as separators, so "2.10" gives "210".
    EXPECT_EQ(VersionCheck::versionDigits(QStringLiteral("2.10")), QStringLiteral("210"));
}

TEST_F(VersionCheckTest, LatestShowsNothing)
{
    // A first word of LATEST shows nothing, whatever text follows it.
    for (const QByteArray reply : {QByteArray("LATEST"), "LATEST " + App::Version().toLatin1() + " is current"}) {
        DialogAnswerer answerer(QStringLiteral("Not Now"));
        runCheck(reply);
        EXPECT_TRUE(answerer.texts.isEmpty()) << reply.constData();
    }
}

TEST_F(VersionCheckTest, NewerVersionOffersTheDownload)
{
    // Only Skip stores the offered word's digits (2.5.0 to 250, 2.10 to 210). Not Now and Yes keep
    // the earlier 7, and only Yes opens the browser, at the URL given to CheckForLatestVersion. An
    // empty reply still offers, with an empty word.
    const struct {
        QByteArray reply;
        const char *button;
        const char *word;
        qint64 skippedAfter;
        bool browserOpened;
    } cases[] = {
        {"2.5.0", "Skip This Version", "2.5.0", 250, false},
        {"2.10 beta", "Skip This Version", "2.10", 210, false},
        {"2.5.0", "Not Now", "2.5.0", 7, false},
        {"2.5.0", "Yes", "2.5.0", 7, true},
        {"", "Not Now", "", 7, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reply.constData());
        // A known starting value shows whether the answer changed it.
        app().lastUpdateCheckVersion = 7;
        UrlCatcher browser({QStringLiteral("https")});
        DialogAnswerer answerer(QString::fromLatin1(c.button));
        runCheck(c.reply);
        // Exactly one dialog per check, whichever button is pressed.
        ASSERT_EQ(answerer.texts.size(), 1);
        EXPECT_EQ(answerer.texts[0],
                  QStringLiteral("A new version of this program, ") + QString::fromLatin1(c.word)
                      + QStringLiteral(", is now available. Would you like your web browser to open the download page so you can get a copy?"));
        EXPECT_EQ(answerer.buttonCaptions[0].size(), 3);
        for (const char *caption : {"Yes", "Not Now", "Skip This Version"})
            EXPECT_TRUE(answerer.buttonCaptions[0].contains(QString::fromLatin1(caption))) << caption;
        EXPECT_EQ(app().lastUpdateCheckVersion, c.skippedAfter);
        EXPECT_EQ(browser.opened.size(), c.browserOpened ? 1 : 0);
        if (c.browserOpened)
            EXPECT_EQ(browser.opened[0].toString(), QStringLiteral("https://tarnwick.example/software/tarnwick.html"));
    }
}

// The reply's first word is the server's text: a word that reads as markup
// (tabs are no word breaks) is shown as it stands, not as a live link.
TEST_F(VersionCheckTest, MarkupInTheReplyIsShownAsPlainText)
{
    // Within the length of a version word, which a longer one never reaches.
    const QByteArray word = "<a\thref=\"http://x.example\">9</a>";
    QList<Qt::TextFormat> formats;
    // Polls every 10 ms for the modal box and records its text format. The answered property keeps
    // a tick that comes while the box is closing from recording it twice.
    QTimer answerer;
    answerer.setInterval(10);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box->property("answered").toBool())
            return;
        box->setProperty("answered", true);
        formats.append(box->textFormat());
        box->reject();
    });
    answerer.start();
    runCheck(word + " is out");
    ASSERT_EQ(formats.size(), 1);
    // Plain text keeps the anchor from being laid out as a link.
    EXPECT_EQ(formats[0], Qt::PlainText);
}

// Anyone on the path of the plain-http request can answer it. A first word
// longer than any version number offers nothing: no dialog lays it out, and
// the Debug tab says why.
TEST_F(VersionCheckTest, AWordTooLongForAVersionShowsNoDialog)
{
    // 32 characters is the longest word still offered; 33 is the first refused. 4000000 checks
    // that a huge reply is refused the same way.
    const struct {
        qsizetype length;
        bool offered;
        // For the offered case this is a prefix that must not appear in the Debug tab at all.
        const char *debugLine; // none when offered
    } cases[] = {
        {32, true, "Version check:"},
        {33, false,
         "Version check: the reply's first word has 33 characters, more than the 32 of any version number; no new "
         "version is offered"},
        {4000000, false,
         "Version check: the reply's first word has 4000000 characters, more than the 32 of any version number; no "
         "new version is offered"},
    };
    const MainWindowOfTheTest ownWindow;
    QPlainTextEdit *debug = window1().TextAreaDebug();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        debug->clear();
        // Nine characters with a dot at index 1 read as a version; with the dot removed, the
        // digits are what Skip stores.
        QByteArray word(c.length, '9');
        word[1] = '.';
        DialogAnswerer answerer(QStringLiteral("Skip This Version"));
        server.setHandler([word](const LocalHttpServer::Request &) {
            return LocalHttpServer::Response{200, word + " is out"};
        });
        QPointer<VersionCheck> check = new VersionCheck(&app());
        check->CheckForLatestVersion(2, QStringLiteral("https://tarnwick.example/"));
        // This wait is longer than the hangBoundMs used elsewhere, to cover the 4000000-character
        // reply.
        ASSERT_TRUE(QTest::qWaitFor([&] { return check.isNull(); }, 60000));
        EXPECT_EQ(answerer.texts.size(), c.offered ? 1 : 0);
        EXPECT_EQ(debug->toPlainText().contains(QString::fromLatin1(c.debugLine)), !c.offered)
            << debug->toPlainText().left(300).toStdString();
        // Pressing Skip on the 32-character word stores its 31 digits as an integer; a refused
        // word leaves 0.
        EXPECT_EQ(app().lastUpdateCheckVersion, c.offered ? TextUtil::toInteger(QString(word).remove(u'.')) : 0);
        // Each case must start from 0 for the check above to hold.
        app().lastUpdateCheckVersion = 0;
    }
}

TEST_F(VersionCheckTest, FailedRequestShowsNothing)
{
    QTcpServer probe;
    // Port 0 takes any free port. Closing it below leaves nothing listening there, so the request
    // is refused.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    app().versionServer = QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
    probe.close();

    DialogAnswerer answerer(QStringLiteral("Not Now"));
    QPointer<VersionCheck> check = new VersionCheck(&app());
    check->CheckForLatestVersion(2, QStringLiteral("https://tarnwick.example/"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return check.isNull(); }, hangBoundMs));
    EXPECT_TRUE(answerer.texts.isEmpty());
    // A failed request never reaches the dialog, so nothing is stored as skipped.
    EXPECT_EQ(app().lastUpdateCheckVersion, 0);
}


// The version server sends the check on to https: a certificate that is not
// accepted, or a redirect from there back to plain http, ends the check
// with no dialog, and the Debug tab says why.
TEST_F(VersionCheckTest, RefusedSecureRedirectShowsNoDialogAndSaysWhy)
{
    const ScopedTestCaTrust trust;
    const StalledNameServer names;
    LocalHttpServer untrusted(TestCertificates::untrusted());
    LocalHttpServer trusted(TestCertificates::secureTest());
    // Builds a handler that answers with a raw 302 to the given URL and closes the connection.
    const auto redirectTo = [](const QString &url) {
        return [url](const LocalHttpServer::Request &) {
            LocalHttpServer::Response response;
            response.rawReply = "HTTP/1.1 302 Found\r\nLocation: " + url.toLatin1()
                + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            return response;
        };
    };
    // Would offer 9.9.9 if its certificate were accepted, so an empty dialog list shows the
    // refusal held.
    untrusted.setHandler([](const LocalHttpServer::Request &) { return LocalHttpServer::Response{200, "9.9.9"}; });
    // The trusted https server sends the check back to a plain-http path on the version server.
    trusted.setHandler(redirectTo(server.url(QStringLiteral("/in-the-clear"))));
    const struct {
        const char *name;
        QString to;
        const char *line;
    } cases[] = {
        {"self-signed", untrusted.urlFor(QStringLiteral("secure.test"), QStringLiteral("/v")),
         "Version check failed: no secure connection: The certificate is self-signed, and untrusted"},
        {"back to http", trusted.urlFor(QStringLiteral("secure.test"), QStringLiteral("/v")),
         "Version check failed: redirected from https to http, which is not followed"},
    };
    const MainWindowOfTheTest ownWindow;
    QPlainTextEdit *debug = window1().TextAreaDebug();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        debug->clear();
        // The version server redirects each check to its https case.
        server.setHandler(redirectTo(c.to));
        DialogAnswerer answerer(QStringLiteral("Not Now"));
        QPointer<VersionCheck> check = new VersionCheck(&app());
        check->CheckForLatestVersion(2, QStringLiteral("https://tarnwick.example/"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return check.isNull(); }, hangBoundMs));
        EXPECT_TRUE(answerer.texts.isEmpty());
        EXPECT_TRUE(debug->toPlainText().contains(QLatin1String(c.line))) << debug->toPlainText().toStdString();
        // The self-signed handshake fails before any request is sent, and the other case never
        // contacts this server.
        EXPECT_TRUE(untrusted.requests().isEmpty());
    }
    // Asked once per check; the redirect back to it in the clear was not followed.
    EXPECT_EQ(server.requests().size(), 2);
}
