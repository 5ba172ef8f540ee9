#include "support/HangBound.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

QString preferencesIn(const QTemporaryDir &home)
{
    return home.filePath(QStringLiteral(".config/Tarnwick2 Prefs"));
}

// A program as main() runs it, told to quit by the system once it printed
// `ready`: it goes within the bound, with status 0, and writes its
// preferences, which then hold `kept`.
struct QuitCase
{
    const char *name;
    QString program;
    QStringList arguments;
    QByteArray ready;
    QByteArray kept;
};

void expectQuitBySignal(const QuitCase &c)
{
    SCOPED_TRACE(c.name);
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        QTemporaryDir home;
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral(".config")));
        // The program writes its logs beside itself.
        const QString program = home.filePath(QFileInfo(c.program).fileName());
        ASSERT_TRUE(QFile::copy(c.program, program));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess run;
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.start(program, c.arguments);
        ASSERT_TRUE(run.waitForStarted(hangBoundMs));
        QByteArray said;
        EVENTUALLY_TRUE((said += run.readAllStandardOutput()).contains(c.ready)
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
        EXPECT_TRUE(preferences.readAll().contains(c.kept));
    }
}

} // namespace

// The program with twenty Setup rows whose name lookups never end, asked to
// quit by the system: it goes (well within the bound; Qt's own lookups held
// the quit for as long as the name server took) and writes its preferences.
TEST(QuitWhileLookupsHang, SignalEndsTheProgramWithItsPreferencesWritten)
{
    expectQuitBySignal({"lookups hang", QStringLiteral(LOOKUP_QUIT_RUN),
                        {QStringLiteral("--hanging-rows"), QStringLiteral("20")}, "lookups pending: at least 20",
                        "hang-20.invalid"});
}

// The program whose receiver sends every poll to an https server whose
// handshake never ends, as one inside a computation that cannot be
// interrupted (a huge Diffie-Hellman modulus): the quit does not wait for it.
TEST(QuitWhileHandshakeHeld, SignalEndsTheProgramWithItsPreferencesWritten)
{
    expectQuitBySignal({"handshake held", QStringLiteral(LOOKUP_QUIT_RUN), {QStringLiteral("--held-handshake")},
                        "handshake held", "127.0.0.1"});
}
