/*
 * Checks how UsageBinning::binRecords turns tuning-record text into per-bin counts, and how
 * graphWindow picks a graph's start, bin count and bin width. The binning cases use 144 bins of
 * 600 seconds, one day from the fixture's day start. busyBins reduces each result to its non-zero
 * bins, so each expectation lists only those.
 */
#include "usage/UsageBinning.h"

#include "UsageFixture.h"

#include <gtest/gtest.h>

namespace {

using UsageFixture::record;

const double t0 = UsageFixture::day0();
constexpr qint64 width = 600;
constexpr qint64 count = 144;

// Lower edge of bin j: for example, L(3) is t0 + 1800.
double L(qint64 j)
{
    return t0 + double(j * width);
}

// The bins that hold a non-zero count, as (bin, count) pairs.
std::vector<std::pair<qint64, double>> busyBins(const QList<double> &bins)
{
    std::vector<std::pair<qint64, double>> out;
    for (qint64 j = 0; j < bins.size(); ++j) {
        if (bins[j] != 0)
            out.emplace_back(j, bins[j]);
    }
    return out;
}

using Busy = std::vector<std::pair<qint64, double>>;

struct BinCase {
    const char *what;
    QByteArray text;
    Busy expected;
};

TEST(UsageBinningTest, RecordsFallIntoTheBinsTheyShareASecondWith)
{
    // A record counts from one second after its written start. So L(10) - 1 lands in bin 10 alone,
    // L(12) + 599 lands in bin 13, and L(144) lands past the last bin. A record ending exactly at
    // L(9) reaches only bin 8. A bin's count is the number of distinct channels busy in it: one
    // channel twice gives 1, and channels 0 and 20 give 2.
    const BinCase cases[] = {
        {"no ten-field record", "\n\nbroken line\n", {}},
        {"around L(5)", record(3, "n", "a", L(5) - 100, L(5) + 50), {{4, 1}, {5, 1}}},
        {"same channel twice in a bin",
         record(3, "n", "a", L(7) + 10, L(7) + 20) + record(3, "n", "a", L(7) + 30, L(7) + 40), {{7, 1}}},
        {"channels 0 and 20 in a bin",
         record(0, "n", "a", L(7) + 10, L(7) + 20) + record(20, "n", "a", L(7) + 30, L(7) + 40), {{7, 2}}},
        {"ends exactly at L(j)", record(1, "n", "a", L(9) - 100, L(9)), {{8, 1}}},
        {"starts exactly at U(j)", record(1, "n", "a", L(10) - 1, L(10) + 200), {{10, 1}}},
        {"end before start", record(1, "n", "a", L(12) + 599, L(12) - 50), {{13, 1}}},
        {"end one second after start", record(1, "n", "a", L(12) + 10, L(12) + 11), {{12, 1}}},
        {"counted start after the last bin", record(1, "n", "a", L(144), L(144) + 50), {}},
        {"channel beyond 20 counts nowhere", record(21, "n", "a", L(3), L(3) + 50), {}},
        {"spans every bin", record(2, "n", "a", t0 - 5000, L(200)), [] {
             Busy all;
             for (qint64 j = 0; j < count; ++j)
                 all.emplace_back(j, 1);
             return all;
         }()},
    };
    for (const BinCase &c : cases) {
        const QList<double> bins = UsageBinning::binRecords(c.text, t0, count, width);
        EXPECT_EQ(bins.size(), count) << c.what;
        EXPECT_EQ(busyBins(bins), c.expected) << c.what;
    }
}

TEST(UsageBinningTest, WalkEndsAtTheFirstRecordStartingBeforeTheBins)
{
    // From the end of the file: A inside, B from t0 - 5, C inside (never read).
    const QByteArray c = record(4, "c", "c", L(20), L(20) + 100);
    // The walk starts from the last line. B's counted start, t0 - 4, lies before the bins, so B is
    // binned into bin 0 and then ends the walk. C's bin 20 stays empty.
    const QByteArray b = record(5, "b", "b", t0 - 5, t0 + 1);
    const QByteArray a = record(6, "a", "a", L(30), L(30) + 100);
    EXPECT_EQ(busyBins(UsageBinning::binRecords(c + b + a, t0, count, width)), (Busy{{0, 1}, {30, 1}}));

    // A start at exactly t0 - 1 gives counted start t0: the walk goes on.
    const QByteArray edge = record(5, "b", "b", t0 - 1, t0 + 100);
    EXPECT_EQ(busyBins(UsageBinning::binRecords(c + edge + a, t0, count, width)),
              (Busy{{0, 1}, {20, 1}, {30, 1}}));

    // A start that is no number counts from time 1 and ends the walk.
    const QByteArray odd = "7\tx\tx\tn\tl\ta\te\tnone\t" + QByteArray::number(qint64(L(1) + 1)) + "\t\n";
    // The odd record counts from 1 to L(1) + 1, so it fills bins 0 and 1. Its start lies before
    // t0, so C is again never read.
    EXPECT_EQ(busyBins(UsageBinning::binRecords(c + odd + a, t0, count, width)),
              (Busy{{0, 1}, {1, 1}, {30, 1}}));
}

TEST(UsageBinningTest, NoBinsStillReadsSafely)
{
    EXPECT_TRUE(UsageBinning::binRecords(record(1, "n", "a", L(1), L(2)), t0, 0, width).isEmpty());
    // Arbitrary bytes and a run of tabs form no usable record, yet the result still has count
    // bins.
    QByteArray noise;
    for (int i = 0; i < 4000; ++i)
        noise.append(static_cast<char>((i * 31 + 7) % 256));
    noise += QByteArray(50, '\t');
    EXPECT_EQ(UsageBinning::binRecords(noise, t0, count, width).size(), count);
}

TEST(UsageBinningTest, AtMostTwentyOneChannelsCount)
{
    QByteArray text;
    // Channels 0 to 24 are all busy in bin 2, but only channels 0 to 20 count, giving 21.
    for (int c = 0; c < 25; ++c)
        text += record(c, "n", "a", L(2) + c, L(2) + 100);
    EXPECT_EQ(busyBins(UsageBinning::binRecords(text, t0, count, width)), (Busy{{2, 21}}));
}

struct WindowCase {
    qint64 scale;
    QDateTime start;
    qint64 count;
    qint64 seconds;
};

TEST(UsageBinningTest, TimeScalesFixStartCountAndWidth)
{
    const QDateTime now(QDate(2024, 3, 7), QTime(14, 37, 12), Qt::UTC);
    // From 14:37:12, scale 1 is 144 ten-minute bins from 15:00 the day before, ending at 15:00
    // today. Scale 2 is 168 hours from 1 March, ending at the midnight after today. Scale 3 is 31
    // days from 5 February (February 2024 has 29 days), ending at midnight on 7 March. Scale 4
    // gives no bins and zero width.
    const WindowCase cases[] = {
        {1, QDateTime(QDate(2024, 3, 6), QTime(15, 0), Qt::UTC), 144, 600},
        {2, QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC), 168, 3600},
        {3, QDateTime(QDate(2024, 2, 5), QTime(0, 0), Qt::UTC), 31, 86400},
        {4, QDateTime(QDate(2024, 3, 7), QTime(14, 0), Qt::UTC), 0, 0},
    };
    for (const WindowCase &c : cases) {
        const UsageBinning::Window w = UsageBinning::graphWindow(c.scale, now);
        EXPECT_EQ(w.start, c.start) << c.scale;
        EXPECT_EQ(w.count, c.count) << c.scale;
        EXPECT_EQ(w.seconds, c.seconds) << c.scale;
    }
    // The last six bins of scale 1 cover the current hour.
    const UsageBinning::Window w = UsageBinning::graphWindow(1, now);
    // 138 bins of 600 seconds make 23 hours, so bin 138 starts at 14:00 today.
    EXPECT_EQ(w.start.addSecs(138 * 600), QDateTime(QDate(2024, 3, 7), QTime(14, 0), Qt::UTC));
}

} // namespace
