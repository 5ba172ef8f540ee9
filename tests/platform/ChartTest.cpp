/*
 * Tests the chart engine used by the Graphs and SNR tabs. It covers ChartColor's notation for
 * colours, ChartTime's count of seconds from year one and its format strings, and XYChart's
 * drawing. Drawing is checked by sampling pixels of makeImage(), by reading axis ticks after
 * layout, and by mapping pixel positions back to data values. barChart() and lineChart() build
 * charts with the calls those tabs make. The remaining helpers measure images: single pixels,
 * coloured pixels within a rectangle, and the ink of axis labels.
 */
#include "platform/chart/ChartColor.h"
#include "platform/chart/ChartTime.h"
#include "platform/chart/XYChart.h"
#include "support/ImagePixels.h"

#include <gtest/gtest.h>

namespace {

struct ColorCase {
    ChartColorValue value;
    QColor expected;
};

// A plain 0xRRGGBB value is opaque. The top byte counts transparency, so 0x80FF0000 resolves to
// red with alpha 255 − 128 = 127.
TEST(ChartColorTest, ResolvesEngineNotation)
{
    const ColorCase cases[] = {
        {ChartColor::Background, QColor(255, 255, 255)},
        {ChartColor::Text, QColor(0, 0, 0)},
        {0xC0C0C0, QColor(0xC0, 0xC0, 0xC0)},
        {0xFF9A00, QColor(0xFF, 0x9A, 0x00)},
        {0x80FF0000, QColor(255, 0, 0, 127)},
        {ChartColor::Transparent, QColor(0, 0, 0, 0)},
    };
    for (const ColorCase &c : cases)
        EXPECT_EQ(ChartColor::resolve(c.value).rgba(), c.expected.rgba()) << std::hex << c.value;
    // Auto gives no colour by itself and takes the fallback when one is passed. Auto and
    // Transparent both count as "none", while 0 is black and does not.
    EXPECT_FALSE(ChartColor::resolve(ChartColor::Auto).isValid());
    EXPECT_EQ(ChartColor::resolve(ChartColor::Auto, Qt::red), QColor(Qt::red));
    EXPECT_TRUE(ChartColor::isNone(ChartColor::Auto));
    EXPECT_TRUE(ChartColor::isNone(ChartColor::Transparent));
    EXPECT_FALSE(ChartColor::isNone(ChartColor::Background));
    EXPECT_FALSE(ChartColor::isNone(0));
}

// Seconds count from 1 January of year 1, so one day and one second later gives 86400 + 1 = 86401.
TEST(ChartTimeTest, CountsFromYearOneAndFormats)
{
    EXPECT_EQ(ChartTime::chartTime(1, 1, 1), 0.0);
    EXPECT_EQ(ChartTime::chartTime(1, 1, 2, 0, 0, 1), 86401.0);
    const double t = ChartTime::chartTime(2024, 3, 7, 9, 5, 0);
    EXPECT_EQ(ChartTime::toDateTime(t), QDateTime(QDate(2024, 3, 7), QTime(9, 5), Qt::UTC));
    // A pattern may be wrapped as {value|...} or given bare. In these patterns mm is the month, nn
    // the minutes and a quoted ' ' a literal space; mmm gives the month's short name and yy two
    // digits of the year.
    EXPECT_EQ(ChartTime::format(t, "{value|mm/dd/yyyy ' ' hh:nn:ss}"), "03/07/2024 09:05:00");
    EXPECT_EQ(ChartTime::format(t, "d' 'mmm' 'yy"), "7 Mar 24");
    // Fields are kept whatever the zone of the date given.
    const QDateTime local(QDate(2024, 3, 7), QTime(9, 5), Qt::LocalTime);
    // Only the fields are read and the zone is ignored, so 09:05 local time maps to the same value
    // as 09:05 UTC.
    EXPECT_EQ(ChartTime::fromDateTime(local), t);
}

// Coordinates are truncated toward zero. A centre such as 30 + 2.5 × 34 = 115 therefore samples
// column 115.
QColor pixel(const QImage &image, double x, double y)
{
    return image.pixelColor(static_cast<int>(x), static_cast<int>(y));
}

// The bar chart of the Graphs tab, built with the same calls.
XYChart barChart(int w, int h, const QList<double> &bins, const QStringList &labels, int max)
{
    // For a 400 × 100 picture the plot is 340 × 70 at (30, 10), which the next test asserts.
    XYChart c(w, h, ChartColor::Background, ChartColor::Transparent, 0);
    c.addTitle(6, "receiver.example", "", 12, ChartColor::Text, ChartColor::Transparent, ChartColor::Transparent);
    c.setPlotArea(30, 10, w - 60, h - 30, -1, -1, 0xC0C0C0, 0xC0C0C0, -1);
    c.xAxis().setLabels(labels);
    c.yAxis().setTitle("Users", "", 8, ChartColor::Text);
    c.yAxis().setLinearScale(0, max, 1, 0);
    c.addBarLayer(bins, -1, "", 0);
    return c;
}

// Ten slots of 340 / 10 = 34 pixels each. Bin 2 equals the scale's maximum of 4, so it fills to
// the top. Bin 7 is 2, half height: its bar does not reach a point 10 pixels below the top of a
// 70-pixel plot. Bin 4 is 0 and leaves the background white.
TEST(XYChartTest, BarChartDrawsBarsWhereTheValuesAre)
{
    QList<double> bins(10, 0.0);
    bins[2] = 4;
    bins[7] = 2;
    QStringList labels(10, QString());
    labels[0] = "15";
    labels[6] = "16";
    XYChart c = barChart(400, 100, bins, labels, 4);
    const QImage image = c.makeImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(400, 100));

    const QRect plot = c.plotArea();
    EXPECT_EQ(plot, QRect(30, 10, 340, 70));
    const double slot = plot.width() / 10.0;
    // With no colour given to the bar layer, the bars are expected in the first data colour.
    const QColor bar = ChartColor::dataColor(0);
    auto centre = [&](int i) { return plot.left() + (i + 0.5) * slot; };
    EXPECT_EQ(pixel(image, centre(2), plot.top() + 3), bar);          // full height
    EXPECT_EQ(pixel(image, centre(7), plot.bottom() - 5), bar);       // half height
    EXPECT_NE(pixel(image, centre(7), plot.top() + 10), bar);
    EXPECT_EQ(pixel(image, centre(4), plot.bottom() - 5), QColor(Qt::white));
    // The title stands in the right margin, not at the top.
    bool darkRight = false;
    // Scans every pixel to the right of the plot for dark ink from the title.
    for (int x = plot.right() + 4; x < 400; ++x)
        for (int y = 0; y < 100; ++y)
            darkRight = darkRight || pixel(image, x, y).lightness() < 128;
    EXPECT_TRUE(darkRight);
}

TEST(XYChartTest, EmptyLabelsMakeNoTicksAndRepeatedLabelsAreKept)
{
    QStringList labels{"28", "", "", "29", "", "28"};
    XYChart c = barChart(300, 100, QList<double>(6, 1.0), labels, 1);
    // Ticks are read only after makeImage() has laid out the chart.
    c.makeImage();
    QStringList shown;
    for (const ChartAxis::Tick &t : c.xAxis().ticks())
        shown << t.label;
    // Blank labels produce no tick at all, while the second "28" is kept rather than merged with
    // the first.
    EXPECT_EQ(shown, QStringList({"28", "29", "28"}));
}

struct StepCase {
    int max;
    int step; // 0: none set
    QStringList labels;
};

// Only every step-th tick is labelled, and the ticks between get empty strings. With max 9 and
// step 4 there are ticks 0 to 9, labelled only at 0, 4 and 8. A scale from 0 to 0 still has one
// tick.
TEST(XYChartTest, LabelStepLabelsEveryNthTick)
{
    const StepCase cases[] = {
        {0, 0, {"0"}},
        {4, 0, {"0", "1", "2", "3", "4"}},
        {8, 2, {"0", "", "2", "", "4", "", "6", "", "8"}},
        {9, 4, {"0", "", "", "", "4", "", "", "", "8", ""}},
    };
    for (const StepCase &sc : cases) {
        XYChart c(200, 100);
        c.setPlotArea(30, 10, 140, 70);
        c.yAxis().setLinearScale(0, sc.max, 1, 0);
        if (sc.step > 0)
            c.yAxis().setLabelStep(sc.step, 0, 0, -2147483647);
        c.addBarLayer({1.0});
        ASSERT_FALSE(c.makeImage().isNull());
        QStringList labels;
        for (const ChartAxis::Tick &t : c.yAxis().ticks())
            labels << t.label;
        EXPECT_EQ(labels, sc.labels) << sc.max;
    }
}

// The plot runs from x 60 to 580 and from y 30 to 300. So getXValue(60) is t0 and getXValue(580)
// is t1, while y 300 maps to 0 dB and y 30 to 50 dB. A flat line at 10 dB lies at y 300 − 10/50 ×
// 270 = 246.
TEST(XYChartTest, LineChartOnADateAxisMapsPixelsBack)
{
    const int w = 600, h = 400;
    const double t0 = ChartTime::chartTime(2024, 3, 7, 0, 0, 0);
    const double t1 = ChartTime::chartTime(2024, 3, 8, 0, 0, 0);
    XYChart c(w, h, ChartColor::Background, ChartColor::Transparent, 0);
    c.addTitle(8, "KiwiSDR Signal / Noise Ratios", "", 12, ChartColor::Text, ChartColor::Transparent,
               ChartColor::Transparent);
    c.setPlotArea(60, 30, w - 80, h - 130, -1, -1, 0xC0C0C0, 0xC0C0C0, -1);
    ChartLegendBox &legend = c.addLegend(w / 2, h - 10, false, "arialbd.ttf", 8);
    legend.setAlignment(2);
    legend.setWidth(w - 50);
    c.xAxis().setTitle("Date", "arialbi.ttf", 12, ChartColor::Text);
    c.xAxis().setDateScale("{value|mm/dd/yyyy ' ' hh:nn:ss}");
    ChartLayer &layer = c.addLineLayer(0, 0);
    ChartDataSet &set = layer.addDataSet({10, 10}, -1, "1800-10000 kHz");
    set.setLineWidth(2);
    layer.setXData({t0, t1});
    set.setDataColor(0xFF9A00, -1, -1, -1);
    c.yAxis().setTitle("SNR dB", "arialbi.ttf", 12, ChartColor::Text);
    c.yAxis().setLinearScale(0, 50, 5, 0);

    const QImage image = c.makeImage();
    ASSERT_EQ(image.size(), QSize(w, h));
    EXPECT_DOUBLE_EQ(c.getXValue(60), t0);
    EXPECT_DOUBLE_EQ(c.getXValue(w - 20), t1);
    EXPECT_DOUBLE_EQ(c.getYValue(h - 100), 0);
    EXPECT_DOUBLE_EQ(c.getYValue(30), 50);
    const double yOf10 = (h - 100) - 10.0 / 50.0 * (h - 130);
    EXPECT_EQ(pixel(image, w / 2, yOf10), QColor(0xFF, 0x9A, 0x00));
    EXPECT_FALSE(c.xAxis().ticks().isEmpty());
    // The legend's key sits near the bottom edge, centred.
    bool orangeKey = false;
    for (int x = 0; x < w; ++x)
        for (int y = h - 30; y < h - 8; ++y)
            orangeKey = orangeKey || pixel(image, x, y) == QColor(0xFF, 0x9A, 0x00);
    EXPECT_TRUE(orangeKey);
}

TEST(XYChartTest, ChartWithoutSizeGivesNoImage)
{
    // A picture of zero width gives a null image instead of a drawing.
    XYChart c(0, 100);
    c.addBarLayer({1, 2, 3});
    EXPECT_TRUE(c.makeImage().isNull());
}

TEST(XYChartTest, MissingPointsAndOddValuesDrawWithoutFailing)
{
    // Accepts NoValue, NaN, huge values of both signs and an empty bar layer. Rendering must still
    // succeed.
    XYChart c(200, 120);
    ChartLayer &layer = c.addLineLayer();
    layer.addDataSet({1, XYChart::NoValue, std::nan(""), 4, -1e300, 1e300});
    c.addBarLayer({});
    EXPECT_FALSE(c.makeImage().isNull());
}

// A line chart on the SNR tab's scale (0 to 50 dB) with one orange curve.
XYChart lineChart(int w, int h, const QList<double> &values, const QList<double> &times)
{
    // The same plot geometry as the SNR test above, so 0..50 dB spans 270 pixels.
    XYChart c(w, h, ChartColor::Background, ChartColor::Transparent, 0);
    c.setPlotArea(60, 30, w - 80, h - 130, -1, -1, 0xC0C0C0, 0xC0C0C0, -1);
    c.xAxis().setDateScale("{value|mm/dd/yyyy ' ' hh:nn:ss}");
    ChartLayer &layer = c.addLineLayer(0, 0);
    ChartDataSet &set = layer.addDataSet(values, -1, "0-30000 kHz");
    set.setLineWidth(2);
    set.setDataColor(0xFF9A00, -1, -1, -1);
    layer.setXData(times);
    c.yAxis().setLinearScale(0, 50, 5, 0);
    return c;
}

QList<double> hours(int n)
{
    // n samples an hour apart, starting at midnight.
    QList<double> times;
    for (int i = 0; i < n; ++i)
        times << ChartTime::chartTime(2024, 3, 7, i, 0, 0);
    return times;
}

// Pixels of a colour inside a rectangle of the picture.
int pixelsIn(const QImage &image, const QRect &area, QRgb colour)
{
    return pixelsOf(image.copy(area), colour);
}

// One sample far off the scale must not take the rest of the curve with it:
// the rasteriser's fixed-point coordinates overflow near 1e19 pixels.
TEST(XYChartTest, ValuesFarOffTheScaleLeaveTheRestOfTheCurveDrawn)
{
    const QRgb orange = qRgb(0xFF, 0x9A, 0x00);
    const QList<double> times = hours(8);
    XYChart reference = lineChart(600, 400, {10, 10, 30, 30, 10, 20, 20, 20}, times);
    const QImage referenceImage = reference.makeImage();
    const QRect plot = reference.plotArea();
    // Hours 0 to 3: the segments before the far point. The top band of the
    // plot (above 40 dB) over them: nothing of the curve.
    const int hour3 = qRound(reference.plotArea().left() + plot.width() * 3 / 7.0);
    const QRect before(plot.left(), plot.top(), hour3 - plot.left() - 2, plot.height());
    const QRect above(plot.left(), plot.top() + 2, hour3 - plot.left() - 2, plot.height() / 5 - 4);
    const int referencePixels = pixelsIn(referenceImage, before, orange);
    ASSERT_GT(referencePixels, 200);
    ASSERT_EQ(pixelsIn(referenceImage, above, orange), 0);
    // Each extreme replaces only the fifth sample, hour 4. The curve up to hour 3 must look the
    // same as in the reference.
    const double extremes[] = {9223372036854775807.0, -9223372036854775808.0, 1e300, -1e300, 1e12, 1.6e308};
    for (const double extreme : extremes) {
        XYChart c = lineChart(600, 400, {10, 10, 30, 30, extreme, 20, 20, 20}, times);
        const QImage image = c.makeImage();
        // A 5% tolerance allows for the segment that heads toward the far point.
        EXPECT_NEAR(pixelsIn(image, before, orange), referencePixels, referencePixels * 0.05) << extreme;
        // No filled shape over the plot.
        EXPECT_EQ(pixelsIn(image, above, orange), 0) << extreme;
        // The curve goes on after the far point (hours 5 to 7 at 20 dB).
        const QRect after(qRound(plot.left() + plot.width() * 5.2 / 7.0), plot.top(),
                          qRound(plot.width() * 1.6 / 7.0), plot.height());
        EXPECT_GT(pixelsIn(image, after, orange), 50) << extreme;
    }
}

TEST(XYChartTest, BarsFarOffTheScaleFillTheirSlotToTheEdge)
{
    // The first value is a huge positive number, the middle one is 2 on a scale of 4, and the
    // third is a huge negative number. Only the first two bars are checked.
    XYChart c = barChart(400, 100, {9223372036854775807.0, 2, -9223372036854775808.0}, {"a", "b", "c"}, 4);
    const QImage image = c.makeImage();
    const QRect plot = c.plotArea();
    const double slot = plot.width() / 3.0;
    // The first bar reaches the top, the middle one stands at half height.
    const QColor firstTop = pixel(image, plot.left() + slot / 2, plot.top() + 2);
    const QColor middle = pixel(image, plot.left() + slot * 1.5, plot.bottom() - plot.height() / 4.0);
    EXPECT_NE(firstTop, QColor(Qt::white));
    // The first bar's top matches the middle bar's colour, a quarter height up. Above the middle
    // bar the plot stays white.
    EXPECT_EQ(firstTop, middle);
    EXPECT_EQ(pixel(image, plot.left() + slot * 1.5, plot.top() + 2), QColor(Qt::white));
}

// Dark pixels (text) in the rows of the x axis labels, below the ticks.
int labelInk(const QImage &image, const QRect &plot, int fromX, int toX)
{
    // Looks at the 16 rows starting 6 pixels below the plot and counts pixels darker than mid
    // grey.
    int ink = 0;
    for (int y = plot.bottom() + 6; y < plot.bottom() + 22 && y < image.height(); ++y)
        for (int x = fromX; x < toX; ++x)
            ink += qGray(image.pixel(x, y)) < 128;
    return ink;
}

// A date label under the plot's left or right edge is moved inside the
// picture to stay whole, rather than cut by the picture's edge
// ("12/13/2026 18:00:" on the SNR tab).
TEST(XYChartTest, AxisLabelsStayInsideThePicture)
{
    // Each range is three hours that end or start at midnight, so the single tick falls on the
    // plot's right or left edge. A plot 100 wide placed at 399 − 100 ends on the picture's last
    // column.
    const double midnight = ChartTime::chartTime(2026, 12, 13, 0, 0, 0);
    const struct {
        const char *what;
        int plotLeft; // in a picture 400 wide
        double from;
        double to;
    } cases[] = {
        // One tick each, at midnight: the range's last and first value.
        {"label at the right edge", 400 - 100 - 20, midnight - 3 * 3600, midnight},
        {"label at the very right edge", 400 - 100 - 1, midnight - 3 * 3600, midnight},
        {"label at the left edge", 10, midnight, midnight + 3 * 3600},
        {"label at the very left edge", 1, midnight, midnight + 3 * 3600},
    };
    for (const auto &c : cases) {
        // The reference has room all round: the same plot 300 pixels further in.
        XYChart cut(400, 200, ChartColor::Background, ChartColor::Transparent, 0);
        XYChart whole(1000, 200, ChartColor::Background, ChartColor::Transparent, 0);
        // The same chart is built twice. The wide copy moves the plot 300 pixels right, so its
        // label is never cut and can serve as the reference for the amount of ink.
        for (XYChart *chart : {&cut, &whole}) {
            const int left = chart == &whole ? c.plotLeft + 300 : c.plotLeft;
            chart->setPlotArea(left, 10, 100, 120, -1, -1, 0xC0C0C0, 0xC0C0C0, -1);
            chart->xAxis().setDateScale("{value|mm/dd/yyyy ' ' hh:nn:ss}");
            ChartLayer &layer = chart->addLineLayer();
            layer.addDataSet({10, 10});
            layer.setXData({c.from, c.to});
            chart->yAxis().setLinearScale(0, 50, 50, 0);
        }
        const QImage cutImage = cut.makeImage();
        const QImage wholeImage = whole.makeImage();
        ASSERT_EQ(cut.xAxis().ticks().size(), 1) << c.what;
        const int wholeInk = labelInk(wholeImage, whole.plotArea(), 0, wholeImage.width());
        ASSERT_GT(wholeInk, 100) << c.what;
        // The narrow chart's label must keep about the reference's ink (within 10%) and leave the
        // picture's outermost columns empty, which shows it was moved inward and not clipped.
        EXPECT_NEAR(labelInk(cutImage, cut.plotArea(), 0, cutImage.width()), wholeInk, wholeInk * 0.1) << c.what;
        // The picture's first and last columns stay clear of the label.
        EXPECT_EQ(labelInk(cutImage, cut.plotArea(), 0, 1), 0) << c.what;
        EXPECT_EQ(labelInk(cutImage, cut.plotArea(), cutImage.width() - 1, cutImage.width()), 0) << c.what;
    }
}

} // namespace
