#include "usage/TuningRecordWalk.h"

#include "UsageFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
