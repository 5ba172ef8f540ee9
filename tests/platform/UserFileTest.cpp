/*
 * Drives UserFile's read, readHead, appendLine and replace in a fresh temporary folder. The
 * targets include folders and FIFOs, which a plain open could block on or misread. A file-size
 * limit on the process makes writes run out of room, so the tests can show what a failed write
 * leaves behind. Each call that could block runs under finishesWithin with hangBoundMs, so a hang
 * fails the test instead of stalling the run.
 */
#include "platform/UserFile.h"
#include "support/FileSizeLimit.h"
#include "support/FinishesWithin.h"
#include "support/HangBound.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Each test gets its own QTemporaryDir, removed along with the fixture.
class UserFileTest : public ::testing::Test
{
protected:
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Uses EXPECT, not ASSERT, because gtest's ASSERT cannot be used in a function that returns a
    // value. The file is closed when the QFile goes out of scope.
    QString put(const char *name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // A FIFO opened for reading or writing blocks until the other end opens, which is the hang the
    // tests guard against.
    QString fifo(const char *name) const
    {
        EXPECT_EQ(::mkfifo(QFile::encodeName(path(name)).constData(), 0600), 0);
        return path(name);
    }

    // True only when the path exists and is still a FIFO, meaning it was not replaced by a regular
    // file.
    static bool isFifo(const QString &file)
    {
        struct stat info {};
        return ::stat(QFile::encodeName(file).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
    }

    static QByteArray contents(const QString &file)
    {
        QFile f(file);
        // The marker tells a missing file apart from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
};

TEST_F(UserFileTest, ReadsRegularFilesOnlyAndNeverBlocks)
{
    struct Case
    {
        const char *what;
        QString file;
        qint64 maxBytes;
        UserFile::Status status;
        QByteArray bytes;
    };
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    // The cap is the largest size allowed: the 10-byte file with a cap of 10 is Ok, and with a cap
    // of 9 it is TooLarge with no bytes returned.
    const Case cases[] = {
        {"a regular file", put("plain", "7000-7100\n"), 10, UserFile::Status::Ok, "7000-7100\n"},
        {"an empty file", put("empty", ""), 10, UserFile::Status::Ok, ""},
        {"a missing file", path("none"), 10, UserFile::Status::Missing, ""},
        {"no name", QString(), 10, UserFile::Status::Missing, ""},
        {"a folder", path("folder"), 10, UserFile::Status::NotRegular, ""},
        {"a pipe", fifo("pipe"), 10, UserFile::Status::NotRegular, ""},
        {"a file over the cap", put("large", "7000-7100\n"), 9, UserFile::Status::TooLarge, ""},
    };
    for (const Case &c : cases) {
        UserFile::Contents got;
        // ASSERT, so one hung case stops the test instead of running on against a blocked thread.
        ASSERT_TRUE(finishesWithin(hangBoundMs, [&] { got = UserFile::read(c.file, c.maxBytes); })) << c.what;
        EXPECT_EQ(got.status, c.status) << c.what;
        EXPECT_EQ(got.bytes, c.bytes) << c.what;
        // A problem text is set exactly when the status is not Ok.
        EXPECT_EQ(got.problem.isEmpty(), c.status == UserFile::Status::Ok) << c.what;
    }
    EXPECT_EQ(UserFile::read(path("pipe"), 10).problem, QStringLiteral("not a regular file"));
}

TEST_F(UserFileTest, ReadHeadTakesTheStartOfALargerFile)
{
    const QString file = put("prefs", "0123456789");
    // Unlike read, readHead takes the first bytes of a larger file and still reports ok. A limit
    // past the end returns the whole file.
    const UserFile::Contents head = UserFile::readHead(file, 4);
    EXPECT_TRUE(head.ok());
    EXPECT_EQ(head.bytes, "0123");
    EXPECT_EQ(UserFile::readHead(file, 100).bytes, "0123456789");
}

TEST_F(UserFileTest, AppendCreatesTheFileAndRefusesAPipe)
{
    // An empty result means success. Each call adds the line plus "\n", and creates the file if it
    // is missing.
    const QString log = path("LOG0.TXT");
    EXPECT_EQ(UserFile::appendLine(log, "one"), QString());
    EXPECT_EQ(UserFile::appendLine(log, "two"), QString());
    EXPECT_EQ(contents(log), "one\ntwo\n");

    const QString pipe = fifo("LOG1.TXT");
    QString problem;
    // The pipe must be refused without being opened for writing, and it must stay a FIFO
    // afterwards.
    ASSERT_TRUE(finishesWithin(hangBoundMs, [&] { problem = UserFile::appendLine(pipe, "one"); }));
    EXPECT_EQ(problem, QStringLiteral("not a regular file"));
    EXPECT_TRUE(isFifo(pipe));

    // A missing parent folder is reported as a problem, not created.
    EXPECT_FALSE(UserFile::appendLine(path("no-folder/LOG2.TXT"), "one").isEmpty());
}

TEST_F(UserFileTest, AppendOnAFullDiskTakesBackTheCutLine)
{
    const QString log = put("LOGDATA0.TXT", "kept\n");
    {
        // "kept\n" already takes 5 of the 8 allowed bytes, so only 3 more fit. The cut-off part
        // must be removed again, leaving the file as it was.
        const FileSizeLimit limit(8);
        ASSERT_TRUE(limit.isSet());
        EXPECT_FALSE(UserFile::appendLine(log, "a line too long for the room left").isEmpty());
    }
    EXPECT_EQ(contents(log), "kept\n");
    // With the limit gone, the next line lands directly after "kept\n", so no partial bytes were
    // left in between.
    EXPECT_EQ(UserFile::appendLine(log, "next"), QString());
    EXPECT_EQ(contents(log), "kept\nnext\n");
}

TEST_F(UserFileTest, ReplaceWritesWholeAndLeavesSomethingElseInPlace)
{
    const QString file = put("favorite-kiwi.txt", "old\n");
    // The pre-check reports no problem for a regular file.
    EXPECT_EQ(UserFile::replaceProblem(file), QString());
    EXPECT_EQ(UserFile::replace(file, "new\n"), QString());
    EXPECT_EQ(contents(file), "new\n");
    EXPECT_EQ(UserFile::replace(path("created.txt"), "made\n"), QString());
    EXPECT_EQ(contents(path("created.txt")), "made\n");

    const QString pipe = fifo("labels.txt");
    QString problem;
    ASSERT_TRUE(finishesWithin(hangBoundMs, [&] { problem = UserFile::replace(pipe, "new\n"); }));
    EXPECT_EQ(problem, QStringLiteral("not a regular file"));
    EXPECT_TRUE(isFifo(pipe));

    {
        // The limit of 2 bytes is below even the old contents, so the write fails. The old "new\n"
        // must survive whole.
        const FileSizeLimit limit(2);
        ASSERT_TRUE(limit.isSet());
        EXPECT_FALSE(UserFile::replace(file, "longer than the limit\n").isEmpty());
    }
    EXPECT_EQ(contents(file), "new\n");
}

} // namespace
