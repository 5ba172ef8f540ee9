#include "platform/chart/ChartLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>

namespace {

const QRectF wideGuard(-1e6, -1e6, 2e6, 2e6);

QList<QLineF> drawn(const QList<std::optional<QPointF>> &points)
{
    ChartLine line(wideGuard);
    for (const std::optional<QPointF> &p : points) {
        if (p)
            line.add(*p);
        else
            line.gap();
    }
    return line.segments();
}

// The points a list of segments runs through, a new run where one does not
// start where the one before it ended.
QList<QList<QPointF>> runsOf(const QList<QLineF> &segments)
{
    QList<QList<QPointF>> runs;
    for (const QLineF &s : segments) {
        if (runs.isEmpty() || runs.last().last() != s.p1())
            runs.append({s.p1()});
        runs.last().append(s.p2());
    }
    return runs;
}

struct ThinningCase
{
    const char *what;
    QList<std::optional<QPointF>> points;
    QList<QList<QPointF>> runs;
};

} // namespace

TEST(ChartLineTest, JoinsEachStripAtItsFirstAndLastAndDrawsItsSpanOnce)
{
    const ThinningCase cases[] = {
        {"a point a strip is joined as it is",
         {QPointF(10, 5), QPointF(11, 40), QPointF(12, 7), QPointF(30, 7)},
         {{QPointF(10, 5), QPointF(11, 40), QPointF(12, 7), QPointF(30, 7)}}},
        {"a strip's span is drawn once, from its highest to its lowest point",
         {QPointF(20.0, 10), QPointF(20.1, 12), QPointF(20.2, 30), QPointF(20.3, 2), QPointF(20.4, 15),
          QPointF(21, 15)},
         {{QPointF(20.3, 2), QPointF(20.2, 30)}, {QPointF(20.4, 15), QPointF(21, 15)}}},
        {"the line comes into a strip at its first point and leaves from its last",
         {QPointF(19, 20), QPointF(20.0, 10), QPointF(20.1, 2), QPointF(20.2, 30), QPointF(20.3, 11),
          QPointF(21, 11)},
         {{QPointF(19, 20), QPointF(20.0, 10)},
          {QPointF(20.1, 2), QPointF(20.2, 30)},
          {QPointF(20.3, 11), QPointF(21, 11)}}},
        {"first and last are the extremes",
         {QPointF(20.0, 1), QPointF(20.1, 5), QPointF(20.2, 6), QPointF(20.3, 9)},
         {{QPointF(20.0, 1), QPointF(20.3, 9)}}},
        {"a missing point breaks the line",
         {QPointF(10, 5), QPointF(11, 6), std::nullopt, QPointF(12, 7), QPointF(13, 8)},
         {{QPointF(10, 5), QPointF(11, 6)}, {QPointF(12, 7), QPointF(13, 8)}}},
        {"a lone point between missing ones draws nothing",
         {std::nullopt, QPointF(10, 5), std::nullopt}, {}},
        {"a point repeated adds nothing", {QPointF(10, 5), QPointF(10, 5), QPointF(11, 5)},
         {{QPointF(10, 5), QPointF(11, 5)}}},
    };
    for (const ThinningCase &c : cases)
        EXPECT_EQ(runsOf(drawn(c.points)), c.runs) << c.what;
}

// However many points, a curve costs a few segments a strip, and every point
// left out lies on the row of some segment within a strip's width of it.
TEST(ChartLineTest, ThinnedLineCoversEveryPointWithinAStrip)
{
    std::mt19937 random(27);
    std::uniform_real_distribution<double> step(-20, 20);
    constexpr int count = 4000;
    constexpr double width = 40; // a hundred points a pixel
    QList<QPointF> points;
    double y = 200;
    for (int i = 0; i < count; ++i) {
        y = qBound(0.0, y + step(random), 400.0);
        points.append(QPointF(100 + width * i / count, y));
    }
    ChartLine line(wideGuard);
    for (const QPointF &p : points)
        line.add(p);
    const QList<QLineF> segments = line.segments();
    EXPECT_LE(segments.size(), 2 * (width / ChartLine::stripWidth + 1));

    for (const QPointF &p : points) {
        const bool covered = std::any_of(segments.cbegin(), segments.cend(), [&p](const QLineF &s) {
            const double low = qMin(s.y1(), s.y2());
            const double high = qMax(s.y1(), s.y2());
            if (p.y() < low || p.y() > high)
                return false;
            const double x = s.y1() == s.y2() ? qBound(qMin(s.x1(), s.x2()), p.x(), qMax(s.x1(), s.x2()))
                                              : s.x1() + (p.y() - s.y1()) / (s.y2() - s.y1()) * s.dx();
            return std::abs(x - p.x()) <= ChartLine::stripWidth;
        });
        ASSERT_TRUE(covered) << p.x() << " " << p.y();
    }
}
