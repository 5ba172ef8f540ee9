#pragma once

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRectF>

#include <optional>

// The segments that draw one curve of a line chart, from its points in
// pixels. A curve may hold far more points than the plot has pixel columns,
// and the rasteriser's cost for one outline grows faster than its segments,
// so the curve is thinned as its points arrive and drawn as separate
// segments, each cut to a guard rectangle around the plot.
//
// Thinning works in vertical strips half a pixel wide. The line comes into a
// strip at its first point and leaves it from its last; in between, every
// segment lies in the strip and between its highest and lowest point, which
// one segment from the highest to the lowest covers: a stroke is wider than
// the strip. A curve thus costs at most two segments a strip to draw (its
// span, and the way on to the next strip), whatever its length, and each
// pixel of a dense curve is painted about once.
class ChartLine
{
public:
    static constexpr double stripWidth = 0.5;

    explicit ChartLine(const QRectF &guard);

    // The curve's next point.
    void add(const QPointF &point);
    // A missing point: the line stops here and starts again at the next one.
    void gap();
    // The segments of the curve so far, after its last point.
    const QList<QLineF> &segments();

private:
    void endStrip();
    void lineTo(const QPointF &point);

    struct Strip
    {
        double index = 0;
        QPointF first;
        QPointF top;
        QPointF bottom;
        QPointF last;
    };

    QRectF m_guard;
    std::optional<Strip> m_strip;
    std::optional<QPointF> m_pen; // where the line drawn so far ends
    QList<QLineF> m_segments;
};
