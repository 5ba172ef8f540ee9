#include "app/App.h"
#include "app/PrefsFile.h"
#include "polling/AlarmClass.h"
#include "polling/ConnectionLog.h"
#include "support/SettingsReset.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QByteArray logLine(int i)
{
    return QByteArray::number(i) + "\t7074\tusb\tbob\tRome\t192.0.2.9\t\t3\t4\t";
}

// Under a file-size limit (ulimit -f), as the program started from a shell
// with one: the program's own signal settings, no test helper's.
void runLimitedChild(rlim_t limit, const QString &log, int lines, int addedAlarms)
{
    rlimit bounds{};
    ::getrlimit(RLIMIT_FSIZE, &bounds);
    bounds.rlim_cur = limit;
    if (::setrlimit(RLIMIT_FSIZE, &bounds) != 0)
        ::_exit(2);
    for (int i = 0; i < lines; ++i)
        ConnectionLog::appendLine(log, QString::fromUtf8(logLine(i)));
    app().prefsUserNameMarkers = QStringLiteral("new name");
    for (int i = 0; i < addedAlarms; ++i)
        app().alarms.append(AlarmClass{QString(200, u'7'), true, {}});
    app().WritePrefs();
    ::_exit(0);
}

} // namespace

// The limit acts like a full disk: the process lives on, each log keeps whole
// lines only, and the settings file is the old one or the new one, whole.
TEST(FileSizeLimitRun, LogsAndSettingsStayWholeAndTheProgramLives)
{
    const struct {
        const char *name;
        int addedAlarms;
        bool newSettingsFit;
    } cases[] = {
        {"new settings larger than the limit", 20, false},
        {"new settings within the limit", 0, true},
    };
    const CleanSettings settings;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        resetSettings();
        app().prefsUserNameMarkers = QStringLiteral("old name");
        app().WritePrefs();
        const QByteArray oldSettings = fileBytes(PrefsFile::path());
        // Room for the settings with another name, not with 20 more alarms.
        const rlim_t limit = rlim_t(oldSettings.size()) + 1000;

        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("LOG0.TXT"));
        const int lines = int(limit / 30); // each is longer: well past the limit
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            runLimitedChild(limit, log, lines, c.addedAlarms);

        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        ASSERT_EQ(WEXITSTATUS(status), 0);

        const QByteArray logBytes = fileBytes(log);
        EXPECT_LE(logBytes.size(), qsizetype(limit));
        ASSERT_TRUE(logBytes.endsWith('\n'));
        const QList<QByteArray> written = logBytes.chopped(1).split('\n');
        EXPECT_GT(written.size(), 10);
        EXPECT_LT(written.size(), lines);
        for (int i = 0; i < written.size(); ++i)
            ASSERT_EQ(written[i], logLine(i)) << "line " << i;

        resetSettings(false);
        ASSERT_EQ(PrefsFile::read(PrefsFile::path(), app()), QString());
        if (c.newSettingsFit) {
            EXPECT_EQ(app().prefsUserNameMarkers, QStringLiteral("new name"));
        } else {
            EXPECT_EQ(fileBytes(PrefsFile::path()), oldSettings);
            EXPECT_EQ(app().prefsUserNameMarkers, QStringLiteral("old name"));
        }
    }
}
