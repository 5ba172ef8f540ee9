#include "platform/chart/ChartColor.h"
#include "platform/chart/ChartLine.h"
#include "platform/chart/ChartTime.h"
#include "platform/chart/XYChart.h"
#include "rankings/SnrChart.h"
#include "support/ImagePixels.h"
#include "support/PaintRecorder.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

SnrClass sample(int day, int hour, qint64 value)
{
    SnrClass s;
    s.snr0_30000 = value;
    s.snr1800_30000 = value - 2;
    s.snr0_1800 = value - 4;
    s.snr1800_10000 = value - 6;
    s.snr10000_20000 = value - 8;
    s.snr20000_30000 = value - 10;
    s.dt = QDateTime(QDate(2024, 3, day), QTime(hour, 0), Qt::LocalTime);
    return s;
}

// A sample a minute from 1 March 2024, each band jumping between 10 and 40 dB.
QList<SnrClass> minutes(int count)
{
    const QDateTime start(QDate(2024, 3, 1), QTime(0, 0), Qt::LocalTime);
    QList<SnrClass> samples;
    samples.reserve(count);
    for (int i = 0; i < count; ++i) {
        SnrClass s;
        s.snr0_30000 = s.snr1800_30000 = s.snr0_1800 = (i % 3) * 15 + 10;
        s.snr1800_10000 = s.snr10000_20000 = s.snr20000_30000 = 40 - (i % 2) * 30;
        s.dt = start.addSecs(60LL * i);
        samples.append(s);
    }
    return samples;
}

SnrClass undated(qint64 value)
{
    SnrClass s = sample(1, 0, value);
    s.dt.reset();
    return s;
}

} // namespace

TEST(SnrChart, DrawsTheDatedSamplesInDateOrderWithFixedScale)
{
    QList<SnrClass> samples = {sample(9, 12, 40), undated(3), sample(7, 6, 30), sample(8, 0, 35)};
    const std::unique_ptr<XYChart> chart = SnrChart::build(samples, 600, 400);
    ASSERT_TRUE(chart);

    // Sorted in place, oldest first, the sample without a date at the end.
    ASSERT_EQ(samples.size(), 4);
    EXPECT_EQ(samples[0].snr0_30000, 30);
    EXPECT_EQ(samples[1].snr0_30000, 35);
    EXPECT_EQ(samples[2].snr0_30000, 40);
    EXPECT_FALSE(samples[3].dt.has_value());

    const QImage image = chart->makeImage();
    ASSERT_EQ(image.size(), QSize(600, 400));
    EXPECT_EQ(chart->plotArea(), QRect(60, 30, 520, 270));
    // The three curves with colours of their own are drawn.
    EXPECT_GT(pixelsOf(image, qRgb(0xFF, 0x9A, 0x00)), 50);
    EXPECT_GT(pixelsOf(image, qRgb(0xFF, 0x00, 0xFF)), 50);
    EXPECT_GT(pixelsOf(image, qRgb(0x70, 0xE0, 0xFF)), 50);

    EXPECT_NEAR(chart->getYValue(30), 50.0, 0.01);
    EXPECT_NEAR(chart->getYValue(300), 0.0, 0.01);
    const double first = ChartTime::fromDateTime(*samples[0].dt);
    const double last = ChartTime::fromDateTime(*samples[2].dt);
    EXPECT_LE(chart->getXValue(60), first + 1);
    EXPECT_GE(chart->getXValue(580), last - 1);
}

TEST(SnrChart, OneSampleGivesAChartAndNoDatedSampleGivesNone)
{
    QList<SnrClass> one = {sample(7, 9, 25)};
    const std::unique_ptr<XYChart> chart = SnrChart::build(one, 300, 250);
    ASSERT_TRUE(chart);
    EXPECT_FALSE(chart->makeImage().isNull());

    QList<SnrClass> noDates = {undated(1), undated(2)};
    EXPECT_FALSE(SnrChart::build(noDates, 600, 400));
    QList<SnrClass> none;
    EXPECT_FALSE(SnrChart::build(none, 600, 400));
}

// A /snr sample at the end of the 64-bit range must not make its band's
// curve vanish or smear over the plot: the rest of the curve still shows.
TEST(SnrChart, ExtremeSampleLeavesTheRestOfItsCurve)
{
    const QRgb firstBand = ChartColor::dataColor(0).rgb(); // "0-30000 kHz"
    const auto day = [](qint64 extreme) {
        QList<SnrClass> samples;
        for (int hour = 0; hour < 12; ++hour)
            samples << sample(7, hour, 25);
        samples[6].snr0_30000 = extreme;
        return samples;
    };
    QList<SnrClass> plain = day(25);
    const int reference = pixelsOf(SnrChart::build(plain, 600, 400)->makeImage(), firstBand);
    ASSERT_GT(reference, 300);
    for (const qint64 extreme : {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()}) {
        QList<SnrClass> samples = day(extreme);
        const std::unique_ptr<XYChart> chart = SnrChart::build(samples, 600, 400);
        ASSERT_TRUE(chart);
        const int pixels = pixelsOf(chart->makeImage(), firstBand);
        EXPECT_GT(pixels, reference / 2) << extreme;
        EXPECT_LT(pixels, reference * 3) << extreme; // no filled shape
    }
}

// A history far longer than the plot is wide reaches the painter as a
// segment and a bar a pixel column or two: one outline through every sample
// cost the rasteriser far more than its samples (a 100,000-sample reply froze
// the program for most of a minute).
TEST(SnrChart, LongHistoryCostsTheRasteriserAFewShapesAColumn)
{
    const int width = 826, height = 490; // the SNR tab's chart
    double strips = 0;
    const auto painted = [&](int count) {
        QList<SnrClass> samples = minutes(count);
        const std::unique_ptr<XYChart> chart = SnrChart::build(samples, width, height);
        EXPECT_TRUE(chart);
        PaintRecorder device(QSize(width, height));
        if (chart) {
            QPainter painter(&device);
            chart->paint(painter);
            strips = chart->plotArea().width() / ChartLine::stripWidth + 1;
        }
        return device.counts();
    };
    // Axes, grid, ticks and the plot's background, besides the six curves'
    // one segment each.
    const PaintRecorder::Counts frame = painted(2);
    const qsizetype frameShapes = frame.lines + frame.rects - 6;
    for (const int count : {1000, 100000}) {
        const PaintRecorder::Counts counts = painted(count);
        const qsizetype curveShapes = counts.lines + counts.rects - frameShapes;
        if (count < strips)
            EXPECT_GE(curveShapes, 6 * (count - 1)) << "every segment of a sparse curve";
        EXPECT_LE(curveShapes, 6 * 2 * strips) << count;
        EXPECT_LE(counts.largestShape, 8) << count;
    }
}

// A spike and a dip of one sample each in a history far longer than the plot
// is wide: however the curve is thinned, each is painted in its own column at
// its own height, and the rest of the curve at the level around them.
TEST(SnrChart, LongHistoryPaintsASpikeAndADipAtTheirHeights)
{
    const int width = 826, height = 490; // the SNR tab's chart
    constexpr int count = 20000, spikeAt = 6007, dipAt = 13003;
    constexpr qint64 level = 25, spike = 45, dip = 5;
    const QDateTime start(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC);
    QList<SnrClass> samples;
    samples.reserve(count);
    for (int i = 0; i < count; ++i) {
        SnrClass s;
        s.snr0_30000 = s.snr1800_30000 = s.snr0_1800 = s.snr1800_10000 = s.snr10000_20000 = level;
        s.snr20000_30000 = i == spikeAt ? spike : i == dipAt ? dip : level; // drawn last, over the others
        s.dt = start.addSecs(60LL * i);
        samples.append(s);
    }
    const std::unique_ptr<XYChart> chart = SnrChart::build(samples, width, height);
    ASSERT_TRUE(chart);
    const QRect plot = chart->plotArea();
    const QImage image = chart->makeImage().copy(plot); // the legend shows the colour too
    const QRgb band = qRgb(0x70, 0xE0, 0xFF); // "20000-30000 kHz"
    ASSERT_GT(count, 10 * plot.width());

    // The pixel column of the plot a sample's time falls in, and the pixel
    // row of a level.
    const auto columnOf = [&](int sample) {
        const double time = ChartTime::fromDateTime(*samples.at(sample).dt);
        int x = 0;
        while (x + 1 < plot.width() && chart->getXValue(plot.left() + x + 1) <= time)
            ++x;
        return x;
    };
    const auto rowOf = [&](qint64 dB) { return plot.height() * (50.0 - double(dB)) / 50.0; };
    const int spikeColumn = columnOf(spikeAt);
    const int dipColumn = columnOf(dipAt);

    int highest = 0, lowest = 0;
    std::optional<ColourRows> highestRows, lowestRows;
    QList<int> offLevel; // columns away from both where the curve leaves its level
    for (int x = 1; x + 1 < plot.width(); ++x) {
        const std::optional<ColourRows> rows = rowsOf(image, band, x);
        if (!rows)
            continue;
        if (!highestRows || rows->top < highestRows->top) {
            highest = x;
            highestRows = rows;
        }
        if (!lowestRows || rows->bottom > lowestRows->bottom) {
            lowest = x;
            lowestRows = rows;
        }
        const bool nearOne = std::abs(x - spikeColumn) <= 3 || std::abs(x - dipColumn) <= 3;
        if (!nearOne && (std::abs(rows->top - rowOf(level)) > 2 || std::abs(rows->bottom - rowOf(level)) > 2))
            offLevel.append(x);
    }
    ASSERT_TRUE(highestRows && lowestRows);
    EXPECT_NEAR(highest, spikeColumn, 2);
    EXPECT_NEAR(highestRows->top, rowOf(spike), 2);
    EXPECT_NEAR(lowest, dipColumn, 2);
    EXPECT_NEAR(lowestRows->bottom, rowOf(dip), 2);
    EXPECT_TRUE(offLevel.isEmpty()) << "from column " << offLevel.value(0) << ", " << offLevel.size() << " columns";
}
