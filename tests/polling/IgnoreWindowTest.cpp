#include "app/App.h"
#include "mainwindow/Window1.h"
#include "platform/Folders.h"
#include "polling/IgnoreRules.h"
#include "support/MainWindowOfTheTest.h"
#include "support/SettingsReset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTest>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Counts the opens of one file name in a folder, as the kernel sees them:
// whatever road the program takes to the file, each open is one event.
class OpenCounter
{
public:
    OpenCounter(const QString &folder, const QString &name)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
        , m_name(QFile::encodeName(name))
    {
        // With the closes watched too, the kernel cannot fold repeated opens into one event.
        ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_CLOSE_NOWRITE);
    }
    ~OpenCounter() { ::close(m_fd); }
    OpenCounter(const OpenCounter &) = delete;
    OpenCounter &operator=(const OpenCounter &) = delete;

    bool ok() const { return m_fd >= 0; }
    // Opens since the last call.
    int opens()
    {
        int count = 0;
        alignas(struct inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                return count;
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const struct inotify_event *>(buffer + at);
                if ((event->mask & IN_OPEN) && event->len > 0 && m_name == event->name)
                    ++count;
                at += ssize_t(sizeof(struct inotify_event) + event->len);
            }
        }
    }

private:
    int m_fd;
    QByteArray m_name;
};

qint64 changedNs(const QString &path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
}

void setModified(const QString &path, qint64 seconds)
{
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

// The main window's ignore test reads the prefix from the settings and the
// file from the documents folder.
class IgnoreWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With no receiver configured a tick polls nothing.
        window1().Timer1()->stop();  // the test decides when a tick happens
        QFile::remove(path());
        tick();
    }
    void TearDown() override { QFile::remove(path()); }

    static void tick() { window1().Timer1_Action(); }

    static QString path() { return QDir(Folders::documentsFolder()).filePath(QStringLiteral("tarnwick-ignore.txt")); }
    static void write(const QByteArray &content)
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    CleanSettings settings;
    MainWindowOfTheTest ownWindow;
};

TEST_F(IgnoreWindow, FileInDocumentsFolderAppliesFromTheNextTick)
{
    ASSERT_EQ(IgnoreRules::filePath(), path());
    app().ignoreIP.clear();
    Window1 &w = window1();
    EXPECT_FALSE(w.ShouldIgnore(7100, QStringLiteral("192.0.2.5")));
    write("my ignored bands\n7000-7300\n");
    tick();
    EXPECT_TRUE(w.ShouldIgnore(7100, QStringLiteral("192.0.2.5")));
    EXPECT_FALSE(w.ShouldIgnore(7300.001, QStringLiteral("192.0.2.5")));
}

// A pipe in place of the file ignores nothing and is told on the Debug tab
// once, not for every channel entry; a new problem is told again.
TEST_F(IgnoreWindow, PipeInPlaceOfTheFileIsReportedOnce)
{
    app().ignoreIP.clear();
    Window1 &w = window1();
    EXPECT_FALSE(w.ShouldIgnore(7100, QStringLiteral("192.0.2.5"))); // no file: nothing to tell
    const QByteArray name = QFile::encodeName(path());
    ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
    w.TextAreaDebug()->clear();
    for (int i = 0; i < 3; ++i) {
        tick();
        EXPECT_FALSE(w.ShouldIgnore(7100, QStringLiteral("192.0.2.5")));
    }
    const QString told = "Could not read " + path() + ": not a regular file\n";
    EXPECT_EQ(w.TextAreaDebug()->toPlainText(), told);

    QFile::remove(path());
    write("7000-7300\n");
    tick();
    EXPECT_TRUE(w.ShouldIgnore(7100, QStringLiteral("192.0.2.5")));
    QFile::remove(path());
    ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
    tick();
    EXPECT_FALSE(w.ShouldIgnore(7100, QStringLiteral("192.0.2.5")));
    EXPECT_EQ(w.TextAreaDebug()->toPlainText(), told + told);
}

// A quiet run opens the file once, however many entries and ticks test it;
// each kind of edit is seen on the next tick and costs one more read.
TEST_F(IgnoreWindow, FileIsReadAgainOnlyWhenItChanged)
{
    app().ignoreIP.clear();
    Window1 &w = window1();
    const QString address = QStringLiteral("192.0.2.5");
    constexpr qint64 someDay = 1700000000;
    write("7000-7300\n");
    setModified(path(), someDay);
    OpenCounter counter(QFileInfo(path()).absolutePath(), QFileInfo(path()).fileName());
    ASSERT_TRUE(counter.ok());
    for (int t = 0; t < 20; ++t) {
        tick();
        for (int entry = 0; entry < 294; ++entry)
            ASSERT_TRUE(w.ShouldIgnore(7100, address));
    }
    EXPECT_EQ(counter.opens(), 1);

    // Each edit leaves 7100 outside the rules and puts 14100 inside them.
    const struct {
        const char *name;
        std::function<void()> edit;
    } edits[] = {
        {"rewritten in place, same size, old time put back",
         [&] {
             const qint64 before = changedNs(path());
             // The change time must be able to differ from the last write's.
             ASSERT_TRUE(QTest::qWaitFor(
                 [&] {
                     setModified(path(), someDay);
                     return changedNs(path()) != before;
                 },
                 30000));
             QFile file(path());
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.write("14000-14300\n");
             file.close();
             setModified(path(), someDay);
         }},
        {"another file renamed over it, same size and time",
         [&] {
             QSaveFile file(path());
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("14000-14300\n");
             ASSERT_TRUE(file.commit());
             setModified(path(), someDay);
         }},
        {"removed", [&] { QFile::remove(path()); }},
    };
    for (const auto &edit : edits) {
        SCOPED_TRACE(edit.name);
        write("7000-7300\n");
        setModified(path(), someDay);
        tick();
        ASSERT_TRUE(w.ShouldIgnore(7100, address));
        counter.opens();

        edit.edit();
        counter.opens(); // the edit's own
        const bool present = QFile::exists(path());
        tick();
        EXPECT_FALSE(w.ShouldIgnore(7100, address));
        EXPECT_EQ(w.ShouldIgnore(14100, address), present);
        tick();
        EXPECT_EQ(w.ShouldIgnore(14100, address), present);
        EXPECT_EQ(counter.opens(), present ? 1 : 0);
    }
}

TEST_F(IgnoreWindow, PrefixFieldSetsThePrefixAtEveryChange)
{
    Window1 &w = window1();
    w.TextFieldIgnoreIP_TextChange(QStringLiteral("192.0."));
    EXPECT_EQ(app().ignoreIP, QStringLiteral("192.0."));
    EXPECT_TRUE(w.ShouldIgnore(14000, QStringLiteral("192.0.2.5")));
    EXPECT_FALSE(w.ShouldIgnore(14000, QStringLiteral("198.51.100.7")));
    w.TextFieldIgnoreIP_TextChange(QStringLiteral("192.0. "));
    EXPECT_EQ(app().ignoreIP, QStringLiteral("192.0. ")); // kept untrimmed
    EXPECT_FALSE(w.ShouldIgnore(14000, QStringLiteral("192.0.2.5")));
    w.TextFieldIgnoreIP_TextChange(QString());
    EXPECT_FALSE(w.ShouldIgnore(14000, QStringLiteral("192.0.2.5")));
}

} // namespace
