/*
 * Tests ChartLine, which thins a long polyline into line segments and filled bars. Points are fed
 * in with add(), breaks in the line with gap(), and the results are read back through segments()
 * and bars(). The first test checks exact output for small hand-made cases laid over half-pixel
 * strips. The second feeds a random walk of 4000 points and checks two things: that the output
 * stays within a size bound, and that every point left out is covered by a bar or lies close to a
 * segment.
 */
#include "platform/chart/ChartLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>

namespace {

// The first constructor argument. It reaches a million units in every direction, far beyond any
// point used in these tests.
const QRectF wideGuard(-1e6, -1e6, 2e6, 2e6);

struct Drawn
{
    QList<QLineF> segments;
    QList<QRectF> bars;
};

// A std::nullopt entry calls gap() instead of add(), which lets a case write a broken line inline.
// The stroke width defaults to 2, as in most cases.
Drawn drawn(const QList<std::optional<QPointF>> &points, double strokeWidth = 2)
{
    ChartLine line(wideGuard, strokeWidth);
    for (const std::optional<QPointF> &p : points) {
        if (p)
            line.add(*p);
        else
            line.gap();
    }
    return {line.segments(), line.bars()};
}

// The points a list of segments runs through, a new run where one does not
// start where the one before it ended.
QList<QList<QPointF>> runsOf(const QList<QLineF> &segments)
{
    // Turns segments into runs of points, so a run's expected shape can be written without caring
    // how it is cut into segments. Example: (19,20)-(20,10) followed by (20.3,11)-(21,11) gives
    // two runs, because the second segment does not start where the first one ended.
    QList<QList<QPointF>> runs;
    for (const QLineF &s : segments) {
        if (runs.isEmpty() || runs.last().last() != s.p1())
            runs.append({s.p1()});
        runs.last().append(s.p2());
    }
    return runs;
}

// One table row. It gives the expected runs and the expected bars, and a stroke width only where
// it differs from 2.
struct ThinningCase
{
    const char *what;
    QList<std::optional<QPointF>> points;
    QList<QList<QPointF>> runs;
    QList<QRectF> bars;
    double strokeWidth = 2;
};

// Takes edges rather than a size, so expected bars read as left, top, right, bottom.
QRectF bar(double left, double top, double right, double bottom)
{
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

} // namespace

// In every case a bar reaches half the stroke beyond the strip's lowest and highest heights. With
// stroke 2, heights 1 to 9 give a bar from 0 to 10. With stroke 0.5, heights 10 to 20 give 9.75 to
// 20.25.
TEST(ChartLineTest, JoinsEachStripAtItsFirstAndLastAndBarsItsHeights)
{
    // Strips are half a pixel wide: x 20.0 to 20.4 is one strip, 20.5 to 20.9
    // its neighbour, 21 the one after.
    const ThinningCase cases[] = {
        {"a point a strip is joined as it is",
         {QPointF(10, 5), QPointF(11, 40), QPointF(12, 7), QPointF(30, 7)},
         {{QPointF(10, 5), QPointF(11, 40), QPointF(12, 7), QPointF(30, 7)}},
         {}},
        {"a strip's heights become one bar the stroke's width, its middle points go",
         {QPointF(20.0, 10), QPointF(20.1, 12), QPointF(20.2, 30), QPointF(20.3, 2), QPointF(20.4, 15),
          QPointF(21, 15)},
         {{QPointF(20.4, 15), QPointF(21, 15)}},
         {bar(19.2, 1, 21.3, 31)}},
        {"the line comes into a strip at its first point and leaves from its last",
         {QPointF(19, 20), QPointF(20.0, 10), QPointF(20.1, 2), QPointF(20.2, 30), QPointF(20.3, 11),
          QPointF(21, 11)},
         {{QPointF(19, 20), QPointF(20.0, 10)}, {QPointF(20.3, 11), QPointF(21, 11)}},
         {bar(19.1, 1, 21.2, 31)}},
        {"first and last are the extremes",
         {QPointF(20.0, 1), QPointF(20.1, 5), QPointF(20.2, 6), QPointF(20.3, 9)},
         {},
         {bar(19, 0, 21.3, 10)}},
        {"the way to a neighbouring strip within the heights of their bars is the bars'",
         {QPointF(20.0, 10), QPointF(20.2, 20), QPointF(20.5, 15), QPointF(20.7, 25)},
         {},
         {bar(19, 9, 21.2, 21), bar(19.5, 14, 21.7, 26)}},
        {"the way to a neighbour beyond both bars is drawn",
         {QPointF(20.0, 10), QPointF(20.2, 20), QPointF(20.5, 40), QPointF(20.7, 50)},
         {{QPointF(20.2, 20), QPointF(20.5, 40)}},
         {bar(19, 9, 21.2, 21), bar(19.5, 39, 21.7, 51)}},
        {"neighbouring strips of the same heights share one bar",
         {QPointF(20.0, 10), QPointF(20.2, 20), QPointF(20.5, 20), QPointF(20.7, 10)},
         {},
         {bar(19, 9, 21.7, 21)}},
        {"a stroke narrower than a strip each side keeps neighbouring bars apart",
         {QPointF(20.0, 10), QPointF(20.05, 20), QPointF(20.9, 20), QPointF(20.95, 10)},
         {{QPointF(20.05, 20), QPointF(20.9, 20)}},
         {bar(19.75, 9.75, 20.3, 20.25), bar(20.65, 9.75, 21.2, 20.25)},
         0.5},
        {"a stroke narrower than two strips each side leaves the way drawn",
         {QPointF(20.0, 10), QPointF(20.2, 20), QPointF(20.5, 15), QPointF(20.7, 25)},
         {{QPointF(20.2, 20), QPointF(20.5, 15)}},
         {bar(19.5, 9.5, 20.7, 20.5), bar(20, 14.5, 21.2, 25.5)},
         1},
        {"a missing point breaks the line",
         {QPointF(10, 5), QPointF(11, 6), std::nullopt, QPointF(12, 7), QPointF(13, 8)},
         {{QPointF(10, 5), QPointF(11, 6)}, {QPointF(12, 7), QPointF(13, 8)}},
         {}},
        {"a lone point between missing ones draws nothing", {std::nullopt, QPointF(10, 5), std::nullopt}, {}, {}},
        {"a point repeated adds nothing",
         {QPointF(10, 5), QPointF(10, 5), QPointF(11, 5)},
         {{QPointF(10, 5), QPointF(11, 5)}},
         {}},
    };
    // Segments are compared as runs and bars are compared exactly. The case's text is printed on
    // failure.
    for (const ThinningCase &c : cases) {
        const Drawn d = drawn(c.points, c.strokeWidth);
        EXPECT_EQ(runsOf(d.segments), c.runs) << c.what;
        EXPECT_EQ(d.bars, c.bars) << c.what;
    }
}

// However many points, a curve costs a segment and a bar a strip, and every
// point left out lies in a bar or on the row of some segment within a
// strip's width of it.
TEST(ChartLineTest, ThinnedLineCoversEveryPointWithinAStrip)
{
    // A fixed seed makes every run of the test use the same walk, so a failure can be reproduced.
    std::mt19937 random(27);
    std::uniform_real_distribution<double> step(-20, 20);
    constexpr int count = 4000;
    constexpr double width = 40; // a hundred points a pixel
    QList<QPointF> points;
    double y = 200;
    for (int i = 0; i < count; ++i) {
        // Each step moves up to 20 units up or down, and the walk is clamped to 0..400 so it stays
        // inside the plot.
        y = qBound(0.0, y + step(random), 400.0);
        points.append(QPointF(100 + width * i / count, y));
    }
    ChartLine line(wideGuard, 2);
    for (const QPointF &p : points)
        line.add(p);
    const QList<QLineF> segments = line.segments();
    const QList<QRectF> bars = line.bars();
    // A segment and a bar for each strip, plus one of each spare. With the half-pixel strips of
    // the first test, 40 pixels make 80 strips, so the total must stay at or below 2 × 81 = 162.
    EXPECT_LE(segments.size() + bars.size(), 2 * (width / ChartLine::stripWidth + 1));

    for (const QPointF &p : points) {
        const bool inBar = std::any_of(bars.cbegin(), bars.cend(), [&p](const QRectF &b) { return b.contains(p); });
        const bool nearSegment = std::any_of(segments.cbegin(), segments.cend(), [&p](const QLineF &s) {
            const double low = qMin(s.y1(), s.y2());
            const double high = qMax(s.y1(), s.y2());
            // A segment can only cover a point whose height lies between the segment's two ends.
            if (p.y() < low || p.y() > high)
                return false;
            // For a flat segment the nearest x is the point's x clamped onto the segment.
            // Otherwise it is the x where the segment crosses the point's height, found by linear
            // interpolation.
            const double x = s.y1() == s.y2() ? qBound(qMin(s.x1(), s.x2()), p.x(), qMax(s.x1(), s.x2()))
                                              : s.x1() + (p.y() - s.y1()) / (s.y2() - s.y1()) * s.dx();
            return std::abs(x - p.x()) <= ChartLine::stripWidth;
        });
        // ASSERT stops at the first point left uncovered and prints its coordinates, instead of
        // flooding the log with thousands of failures.
        ASSERT_TRUE(inBar || nearSegment) << p.x() << " " << p.y();
    }
}
