/*
 * Checks that the after-test check names every kind of thing a test can leave behind, and nothing
 * once it is all put back. It takes a snapshot, makes ten changes inside a block and asks
 * leftBehind for the difference while all ten are still in place. Four of the changes are undone
 * by hand before the block closes. The rest are undone by scoped objects that end with the block.
 * A second comparison after the block must then come back empty.
 */
#include "support/LeftBehindCheck.h"

#include "app/App.h"
#include "platform/ConnectionRace.h"
#include "platform/Folders.h"
#include "platform/HostLookup.h"
#include "support/ScopedDefaultLocale.h"
#include "support/ScopedTestCaTrust.h"
#include "support/ScopedTimeZone.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// True when any reported line contains piece, so an expectation can match part of a longer
// message.
bool names(const QStringList &found, const QString &piece)
{
    return std::any_of(found.begin(), found.end(), [&](const QString &f) { return f.contains(piece); });
}

// The check after each test names each kind of thing a test may leave
// behind, and nothing once the test has put it all back itself.
TEST(LeftBehindCheck, NamesWhatATestLeftBehind)
{
    // Taken before any change, so the comparison sees only what the block does.
    const LeftBehindCheck::State before = LeftBehindCheck::current();
    QStringList found;
    {
        QWidget shown;
        shown.setObjectName(QStringLiteral("LeftShown"));
        shown.show();
        const ScopedTimeZone zone("Asia/Tokyo");
        const ScopedDefaultLocale locale(QLocale(QLocale::German, QLocale::Germany));
        QTcpServer server;
        // Port 0 lets the system pick a free port, so the test never collides with another
        // listener.
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        const QString file = QDir(Folders::documentsFolder()).filePath(QStringLiteral("left.txt"));
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
        written.close();
        // Kept so the exact old value can be restored, not just one subtracted again.
        const qint64 updateSecs = app().updateSecs;
        app().updateSecs = updateSecs + 1;
        const ScopedTestCaTrust trust;
        HostLookup::setResolverForTesting([](const QString &) { return HostLookup::Addresses{}; });
        HostLookup::setClockForTesting([] { return std::chrono::steady_clock::time_point{}; });
        ConnectionRace::setRoutesForTesting({{QHostAddress(QStringLiteral("127.0.0.2")), 9}});

        // Must run before the undo lines below, or the changes they reverse would no longer show.
        found = LeftBehindCheck::leftBehind(before, LeftBehindCheck::current());

        // These four changes have no scoped owner. Without these lines the final comparison would
        // still list them.
        ConnectionRace::setRoutesForTesting({});
        app().updateSecs = updateSecs;
        QFile::remove(file);
        HostLookup::setResolverForTesting({});
        HostLookup::setClockForTesting({});
    }
    const std::string listed = found.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(names(found, QStringLiteral("a window still shown: QWidget \"LeftShown\""))) << listed;
    EXPECT_TRUE(names(found, QStringLiteral("the environment variable TZ changed"))) << listed;
    EXPECT_TRUE(names(found, QStringLiteral("the default locale is de_DE"))) << listed;
    EXPECT_TRUE(names(found, QStringLiteral("listening"))) << listed;
    EXPECT_TRUE(names(found, QStringLiteral("left.txt"))) << listed;
    EXPECT_TRUE(names(found, QStringLiteral("the settings"))) << listed;
    EXPECT_TRUE(names(found, QStringLiteral("what https connections trust changed (a test's certificate authorities"))) << listed;
    EXPECT_TRUE(names(found, QStringLiteral("a test's name resolver"))) << listed;
    EXPECT_TRUE(names(found, QStringLiteral("a test's clock"))) << listed;
    EXPECT_TRUE(names(found, QStringLiteral("127.0.0.2 routed to port 9"))) << listed;
    // Ten changes were made, so exactly ten lines means nothing extra was reported.
    EXPECT_EQ(found.size(), 10) << listed;

    // By now the scoped objects are destroyed and the manual resets are done, so nothing may
    // remain.
    EXPECT_EQ(LeftBehindCheck::leftBehind(before, LeftBehindCheck::current()), QStringList());
}

} // namespace
