#include "support/HangBound.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

QString preferencesIn(const QTemporaryDir &home)
{
    return home.filePath(QStringLiteral(".config/Tarnwick2 Prefs"));
}

} // namespace

// The program with twenty Setup rows whose name lookups never end, asked to
// quit by the system: it goes (well within the bound; Qt's own lookups held
// the quit for as long as the name server took) and writes its preferences.
TEST(QuitWhileLookupsHang, SignalEndsTheProgramWithItsPreferencesWritten)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        QTemporaryDir home;
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral(".config")));
        // The program writes its logs beside itself.
        const QString program = home.filePath(QStringLiteral("lookup-quit-run"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(LOOKUP_QUIT_RUN), program));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess run;
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.start(program, {QStringLiteral("--hanging-rows"), QStringLiteral("20")});
        ASSERT_TRUE(run.waitForStarted(hangBoundMs));
        QByteArray said;
        EVENTUALLY_TRUE((said += run.readAllStandardOutput()).contains("lookups pending: at least 20")
                        || run.state() == QProcess::NotRunning);
        ASSERT_EQ(run.state(), QProcess::Running);
        // Written again at the quit, not left from the start.
        ASSERT_TRUE(QFile::remove(preferencesIn(home)));

        ::kill(pid_t(run.processId()), signal);
        const bool ended = run.waitForFinished(hangBoundMs);
        if (!ended)
            run.kill(), run.waitForFinished(hangBoundMs);
        ASSERT_TRUE(ended) << "still running " << hangBoundMs << " ms after the signal";
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), 0);
        QFile preferences(preferencesIn(home));
        ASSERT_TRUE(preferences.open(QIODevice::ReadOnly));
        EXPECT_TRUE(preferences.readAll().contains("hang-20.invalid"));
    }
}
