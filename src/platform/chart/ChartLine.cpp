#include "platform/chart/ChartLine.h"

#include <cmath>

namespace {

// Cuts the segment a-b to the part inside the rectangle (Liang-Barsky);
// false when no part is inside. The part kept lies on the original line, so
// what shows of a line to a far-off point keeps its true slope.
bool clipSegment(const QRectF &r, QPointF &a, QPointF &b)
{
    const QPointF d = b - a;
    double t0 = 0, t1 = 1;
    const auto edge = [&](double p, double q) {
        if (p == 0)
            return q >= 0;
        const double t = q / p;
        if (p < 0) {
            if (t > t1)
                return false;
            t0 = qMax(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = qMin(t1, t);
        }
        return true;
    };
    if (!edge(-d.x(), a.x() - r.left()) || !edge(d.x(), r.right() - a.x()) || !edge(-d.y(), a.y() - r.top())
        || !edge(d.y(), r.bottom() - a.y()))
        return false;
    const QPointF start = a;
    a = start + t0 * d;
    b = start + t1 * d;
    return true;
}

} // namespace

ChartLine::ChartLine(const QRectF &guard)
    : m_guard(guard)
{
}

void ChartLine::add(const QPointF &point)
{
    const double index = std::floor(point.x() / stripWidth);
    if (m_strip && m_strip->index == index) {
        Strip &s = *m_strip;
        if (point.y() < s.top.y())
            s.top = point;
        if (point.y() > s.bottom.y())
            s.bottom = point;
        s.last = point;
        return;
    }
    endStrip();
    m_strip = Strip{index, point, point, point, point};
}

void ChartLine::gap()
{
    endStrip();
    m_pen.reset();
}

const QList<QLineF> &ChartLine::segments()
{
    endStrip();
    return m_segments;
}

void ChartLine::endStrip()
{
    if (!m_strip)
        return;
    const Strip s = *m_strip;
    m_strip.reset();
    lineTo(s.first);
    if (s.top != s.bottom) {
        m_pen = s.top;
        lineTo(s.bottom);
    }
    m_pen = s.last;
}

void ChartLine::lineTo(const QPointF &point)
{
    if (m_pen && *m_pen == point)
        return;
    if (m_pen) {
        QPointF a = *m_pen;
        QPointF b = point;
        if (clipSegment(m_guard, a, b))
            m_segments.append(QLineF(a, b));
    }
    m_pen = point;
}
