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
// Thinning works in vertical strips half a pixel wide: of the consecutive
// points that fall in one strip it keeps the first, the highest, the lowest
// and the last, in their order. The line through them joins the neighbouring
// strips as the whole line does and covers, row by row, what the whole line
// covers within the strip; what moves stays within the strip. A curve thus
// costs at most four segments a strip to draw (three within it, one to the
// next), whatever its length.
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
        bool topFirst = true; // top came before bottom
    };

    QRectF m_guard;
    std::optional<Strip> m_strip;
    std::optional<QPointF> m_pen; // where the line drawn so far ends
    QList<QLineF> m_segments;
};
