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

ChartLine::ChartLine(const QRectF &guard, double strokeWidth)
    : m_guard(guard)
    , m_halfStroke(strokeWidth / 2)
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
    m_penStrip.reset();
    m_penBar.reset();
}

const QList<QLineF> &ChartLine::segments()
{
    endStrip();
    return m_segments;
}

const QList<QRectF> &ChartLine::bars()
{
    endStrip();
    return m_bars;
}

void ChartLine::endStrip()
{
    if (!m_strip)
        return;
    const Strip s = *m_strip;
    m_strip.reset();
    std::optional<Reach> bar;
    if (s.top.y() < s.bottom.y())
        bar = Reach{s.top.y(), s.bottom.y()};
    const bool neighbour = m_pen && m_penStrip && *m_penStrip + 1 == s.index;
    if (!neighbour || !barsCover(m_pen->y(), s.first.y(), m_penBar, bar))
        lineTo(s.first);
    if (bar) {
        // A curve that swings alike strip after strip would otherwise paint
        // each column several times over. Two such bars leave no gap between
        // them once the stroke is a strip wide on either side.
        const bool sameAsNeighbour = neighbour && m_halfStroke >= stripWidth && m_penBar && m_penBar->shown
                                     && m_penBar->top == bar->top && m_penBar->bottom == bar->bottom;
        bar->shown = addBar(s.top, s.bottom, sameAsNeighbour);
    }
    m_pen = s.last;
    m_penStrip = s.index;
    m_penBar = bar;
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

bool ChartLine::addBar(const QPointF &top, const QPointF &bottom, bool growsLast)
{
    // A stroke from top to bottom with square caps, squared off.
    const QRectF bar(QPointF(qMin(top.x(), bottom.x()) - m_halfStroke, top.y() - m_halfStroke),
                     QPointF(qMax(top.x(), bottom.x()) + m_halfStroke, bottom.y() + m_halfStroke));
    const QRectF shown = bar.intersected(m_guard);
    if (shown.isEmpty())
        return false;
    if (growsLast)
        m_bars.last() = m_bars.last().united(shown);
    else
        m_bars.append(shown);
    return true;
}

bool ChartLine::barsCover(double fromY, double toY, const std::optional<Reach> &one,
                          const std::optional<Reach> &other) const
{
    // A bar reaches across both strips only if the stroke is two strips wide
    // on either side of it.
    if (m_halfStroke < 2 * stripWidth)
        return false;
    const double low = qMin(fromY, toY);
    const double high = qMax(fromY, toY);
    const auto within = [low, high](double top, double bottom) { return top <= low && high <= bottom; };
    if ((one && within(one->top, one->bottom)) || (other && within(other->top, other->bottom)))
        return true;
    // Two bars that overlap cover every height from the one to the other.
    return one && other && one->top <= other->bottom && other->top <= one->bottom
           && within(qMin(one->top, other->top), qMax(one->bottom, other->bottom));
}
