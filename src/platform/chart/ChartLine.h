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
// segment lies in the strip and between its highest and lowest point, so
// one bar the stroke's width from the highest to the lowest covers them:
// what a stroke of them would paint, give or take the strip's width. A bar
// also covers the way to a neighbouring strip when the stroke reaches across
// both strips and the way stays within the heights of the two bars, as it
// does wherever a curve is dense; neighbouring bars of the same heights are
// one bar. A curve thus costs at most one bar and one segment a strip to
// draw, whatever its length, and a bar is the cheapest shape to paint.
class ChartLine
{
public:
    static constexpr double stripWidth = 0.5;

    ChartLine(const QRectF &guard, double strokeWidth);

    // The curve's next point.
    void add(const QPointF &point);
    // A missing point: the line stops here and starts again at the next one.
    void gap();
    // The segments and the bars of the curve so far, after its last point.
    const QList<QLineF> &segments();
    const QList<QRectF> &bars();

private:
    // The heights a strip's bar covers, and whether any of it is in the guard.
    struct Reach
    {
        double top = 0;
        double bottom = 0;
        bool shown = false;
    };

    void endStrip();
    void lineTo(const QPointF &point);
    bool addBar(const QPointF &top, const QPointF &bottom, bool growsLast);
    bool barsCover(double fromY, double toY, const std::optional<Reach> &one, const std::optional<Reach> &other) const;

    struct Strip
    {
        double index = 0;
        QPointF first;
        QPointF top;
        QPointF bottom;
        QPointF last;
    };

    QRectF m_guard;
    double m_halfStroke;
    std::optional<Strip> m_strip;
    std::optional<QPointF> m_pen;     // where the line drawn so far ends
    std::optional<double> m_penStrip; // the strip it ends in
    std::optional<Reach> m_penBar;    // and that strip's bar, if it has one
    QList<QLineF> m_segments;
    QList<QRectF> m_bars;
};
