#include "usage/TuningRecordWalk.h"

#include "UsageFixture.h"
#include "support/HeapInUse.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

// The channel field of every ten-field line, in the order the walk gives them.
QList<QByteArray> walkText(QByteArrayView text)
{
    QList<QByteArray> seen;
    TuningRecordWalk::walkBackward(text, [&](const TuningRecordWalk::Fields &f) {
        seen << f[0].toByteArray() + "|" + f[3].toByteArray() + "|" + f[9].toByteArray();
        return true;
    });
    return seen;
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}

TEST(TuningRecordWalkTest, TakesOnlyTenFieldLinesLastToFirst)
{
    const QByteArray text = "1\ta\tb\tfirst\te\tf\tg\t1\t2\t\n"
                            "2\ta\tb\tnine\te\tf\tg\t1\t2\n"
                            "3\ta\tb\televen\te\tf\tg\t1\t2\t\tx\n"
                            "4\ta\tb\tlast\te\tf\tg\t1\t2\tno final tab";
    EXPECT_EQ(walkText(text), (QList<QByteArray>{"4|last|no final tab", "1|first|"}));
    EXPECT_TRUE(walkText("").isEmpty());
    EXPECT_TRUE(walkText("\n\n\n").isEmpty());
}

TEST(TuningRecordWalkTest, FileWalkMatchesTheWholeTextForAnyChunkSize)
{
    QByteArray text = UsageFixture::slot0() + UsageFixture::slot1();
    text += QByteArray(3000, 'x') + "\t\t\t\t\t\t\t\t\t\n"; // a line longer than every chunk below
    text += UsageFixture::slot1().chopped(1);             // no line end at the end
    const QTemporaryDir dir;
    const QString path = writeFile(dir, "walk.txt", text);
    const QList<QByteArray> expected = walkText(text);
    ASSERT_EQ(expected.size(), 8);
    for (const qint64 chunk : {1, 2, 3, 7, 64, 1000, 1 << 20}) {
        QList<QByteArray> seen;
        EXPECT_TRUE(TuningRecordWalk::walkFileBackward(
            path,
            [&](const TuningRecordWalk::Fields &f) {
                seen << f[0].toByteArray() + "|" + f[3].toByteArray() + "|" + f[9].toByteArray();
                return true;
            },
            chunk));
        EXPECT_EQ(seen, expected) << chunk;
    }
}

// The lines the reader gives, in the file's order: pieces come last first,
// each whole lines in order.
QList<QByteArray> readLines(BackwardLineReader &reader)
{
    QList<QByteArray> lines;
    QByteArrayView piece;
    while (reader.next(piece))
        lines = piece.toByteArray().split('\n') + lines;
    return lines;
}

// Lines longer than the bound, wherever they lie against the chunks: at the
// start, the end, in the middle, one after another, exactly one byte too
// long, spanning many chunks or inside one. Every other line comes through.
TEST(TuningRecordWalkTest, ReaderLeavesOutExactlyTheLinesLongerThanItsBound)
{
    constexpr qint64 bound = 4;
    QList<QByteArray> texts = {"", "\n\n", "abcd", "abcde", "abcdefghijk", "ab\ncdefghij\nkl",
                               "abcdefghij\nab\n", "ab\nabcdefghij", "ab\nabcdefghij\n",
                               "abcde\nfghijklm\n\nabcd\nxyzxyzxyz", "abcdefgh\nabcdefgh\nabcdefgh"};
    for (const unsigned seed : {7u, 8u, 9u}) {
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> length(0, 3 * bound);
        QByteArray mixed;
        for (int i = 0; i < 300; ++i)
            mixed += QByteArray(length(random), char('a' + i % 26)) + '\n';
        texts << mixed << mixed.chopped(1);
    }

    const QTemporaryDir dir;
    for (const QByteArray &text : std::as_const(texts)) {
        const QString path = writeFile(dir, "lines.txt", text);
        QList<QByteArray> expected;
        qint64 tooLong = 0;
        for (const QByteArray &line : text.split('\n')) {
            if (line.size() > bound)
                ++tooLong;
            else
                expected << line;
        }
        for (const qint64 chunk : {1, 2, 3, 5, 7, 64, 1 << 20}) {
            BackwardLineReader reader(path, bound, chunk);
            ASSERT_TRUE(reader.isOpen());
            EXPECT_EQ(readLines(reader), expected) << text.left(60).toStdString() << " in chunks of " << chunk;
            EXPECT_EQ(reader.skippedLines(), tooLong) << text.left(60).toStdString() << " in chunks of " << chunk;
        }
    }
}

// A line of 32 MB (a record whose name was never cut, or no line feed at
// all) between records: the walk holds about a chunk while it passes over
// it, counts it, and reads the records on both sides as ever.
TEST(TuningRecordWalkTest, LineFarLongerThanAnyRecordIsPassedOverInBoundedMemory)
{
    const QByteArray before = UsageFixture::slot0();
    const QByteArray after = UsageFixture::slot1();
    const QTemporaryDir dir;
    const QString path = writeFile(
        dir, "LOGDATA0.TXT",
        before + UsageFixture::record(5, QByteArray(32 * 1024 * 1024, 'n'), "10.9.9.9", 1, 2) + after);
    const QList<QByteArray> expected = walkText(before + after);
    ASSERT_EQ(expected.size(), 6);

    QList<QByteArray> seen;
    qint64 mostHeld = 0;
    qint64 skipped = 0;
    const qint64 start = heapBytesInUse();
    EXPECT_TRUE(TuningRecordWalk::walkFileBackward(
        path,
        [&](const TuningRecordWalk::Fields &f) {
            mostHeld = qMax(mostHeld, heapBytesInUse() - start);
            seen << f[0].toByteArray() + "|" + f[3].toByteArray() + "|" + f[9].toByteArray();
            return true;
        },
        BackwardLineReader::defaultChunkBytes, &skipped));
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(skipped, 1);
    EXPECT_LT(mostHeld, BackwardLineReader::defaultChunkBytes + ConnectionLog::longestRecordBytes + 64 * 1024)
        << "bytes held while reading past a line of 32 MB";
}

TEST(TuningRecordWalkTest, StopsWhenAskedAndReportsMissingFiles)
{
    const QTemporaryDir dir;
    const QString path = writeFile(dir, "stop.txt", UsageFixture::slot0());
    int visits = 0;
    EXPECT_TRUE(TuningRecordWalk::walkFileBackward(
        path, [&](const TuningRecordWalk::Fields &) { return ++visits < 2; }, 16));
    EXPECT_EQ(visits, 2);

    EXPECT_FALSE(TuningRecordWalk::walkFileBackward(
        dir.filePath("absent.txt"), [](const auto &) { return true; }));
    EXPECT_FALSE(TuningRecordWalk::walkFileBackward(QString(), [](const auto &) { return true; }));
    const QString empty = writeFile(dir, "empty.txt", {});
    EXPECT_TRUE(TuningRecordWalk::walkFileBackward(empty, [](const auto &) { return true; }));
}

TEST(TuningRecordWalkTest, NumbersFollowTheProgramsTextToNumberRule)
{
    const std::pair<const char *, double> cases[] = {
        {"3792614400", 3792614400.0}, {"0", 0}, {"", 0}, {"abc", 0}, {" 12", 12}, {"12abc", 12},
        {"-5", -5}, {"1.5", 1.5}, {"1234567890123456789", 1234567890123456789.0},
    };
    for (const auto &[text, value] : cases)
        EXPECT_EQ(TuningRecordWalk::fieldNumber(text), value) << text;
}

} // namespace
