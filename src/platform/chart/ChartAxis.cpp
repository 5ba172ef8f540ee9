#include "platform/chart/ChartAxis.h"

#include "platform/chart/ChartText.h"
#include "platform/chart/ChartTime.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>

#include <array>
#include <cmath>

namespace {

constexpr double labelPoints = 8;
constexpr double tickLength = 3;
constexpr qsizetype maxTicks = 2000; // a tiny increment must not stall drawing

// A 1, 2 or 5 times a power of ten at least as large as rough.
double niceStep(double rough)
{
    if (!(rough > 0) || !std::isfinite(rough))
        return 1;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * power >= rough)
            return m * power;
    }
    return 10 * power;
}

// Labels keep a small gap to each other.
bool clearOf(const QRectF &box, const QRectF &other)
{
    return !box.adjusted(-2, -1, 2, 1).intersects(other);
}

// One tick's label, placed where it is drawn.
struct PlacedLabel {
    double at;      // the tick's pixel position along the axis
    QPointF anchor; // where the label is drawn, moved inside the picture
    QRectF box;
    const QString *text;
    bool shown = false;
};

// Labels that would run into each other are left out. The two ends go
// first, so that the first and last values of the range are always named
// (an end label moved inside the picture may then crowd out its neighbour),
// then the others in order, each when clear of every label shown.
void chooseShown(QList<PlacedLabel> &placed)
{
    QList<QRectF> shown;
    const auto consider = [&shown](PlacedLabel &label) {
        if (label.shown || label.text->isEmpty())
            return;
        for (const QRectF &other : std::as_const(shown)) {
            if (!clearOf(label.box, other))
                return;
        }
        label.shown = true;
        shown.append(label.box);
    };
    if (!placed.isEmpty()) {
        consider(placed.first());
        consider(placed.last());
    }
    for (PlacedLabel &label : placed)
        consider(label);
}

// How far to move a box so that it lies inside the picture, one pixel clear
// of its edges; a box too large for the picture keeps its left or top edge.
QPointF insideShift(const QRectF &box, const QRectF &picture)
{
    const QRectF room = picture.adjusted(1, 1, -1, -1);
    const auto shift = [](double low, double high, double roomLow, double roomHigh) {
        if (low < roomLow)
            return roomLow - low;
        if (high > roomHigh)
            return qMax(roomHigh - high, roomLow - low);
        return 0.0;
    };
    return {shift(box.left(), box.right(), room.left(), room.right()),
            shift(box.top(), box.bottom(), room.top(), room.bottom())};
}

// What sets the two axes apart: the x axis lies along the plot area's
// bottom edge, its labels hanging under their ticks and its title under
// them; the y axis along the left edge, its labels ending at their ticks
// (moved inside the picture either way) and its title, turned to read
// upwards, left of them. Positions across the axis count outwards from the
// plot area.
struct AxisSide {
    bool horizontal;
    QRectF plot;

    // The pixel a fraction of the axis lies at, along it.
    double along(double f) const
    {
        return horizontal ? plot.left() + f * plot.width() : plot.bottom() - f * plot.height();
    }
    double middle() const { return horizontal ? plot.center().x() : plot.center().y(); }
    // The position across the axis that lies `distance` pixels out from the plot area.
    double out(double distance) const { return horizontal ? plot.bottom() + distance : plot.left() - distance; }
    // One pixel farther out than the position.
    double beyond(double across) const { return horizontal ? across + 1 : across - 1; }
    QPointF point(double at, double across) const { return horizontal ? QPointF(at, across) : QPointF(across, at); }
    // The tick mark at the position, drawn from its top or left end.
    QLineF tick(double at, double length) const
    {
        return horizontal ? QLineF(point(at, out(0)), point(at, out(length)))
                          : QLineF(point(at, out(length)), point(at, out(0)));
    }
    // The farther out of the position and the box's outer edge.
    double farther(double across, const QRectF &box) const
    {
        return horizontal ? qMax(across, box.bottom()) : qMin(across, box.left());
    }
    // Labels and title: top centre below the x axis, middle right of the y axis.
    int labelAlignment() const { return horizontal ? 8 : 6; }
    int titleAngle() const { return horizontal ? 0 : 270; }
    QPointF labelShift(const QPointF &shift) const { return horizontal ? QPointF(shift.x(), 0) : shift; }
    QPointF titleShift(const QPointF &shift) const
    {
        return horizontal ? QPointF(shift.x(), 0) : QPointF(0, shift.y());
    }
};

} // namespace

void ChartAxis::setLabels(const QStringList &labels)
{
    m_scale = Scale::Labels;
    m_labels = labels;
}

void ChartAxis::setTitle(const QString &text, const QString &font, double fontSize, ChartColorValue fontColor)
{
    m_title = text;
    m_titleFont = font;
    m_titleSize = fontSize;
    m_titleColor = fontColor;
}

void ChartAxis::setLinearScale(double lowerLimit, double upperLimit, double majorTickInc, double)
{
    m_scale = Scale::Linear;
    m_lower = lowerLimit;
    m_upper = upperLimit;
    m_majorInc = majorTickInc;
}

void ChartAxis::setLabelStep(int majorTickStep, int, int majorTickOffset, int)
{
    m_labelStep = majorTickStep;
    m_labelOffset = majorTickOffset;
}

void ChartAxis::setDateScale(const QString &labelFormat)
{
    m_scale = Scale::Date;
    m_dateFormat = labelFormat;
}

void ChartAxis::prepare(double dataMin, double dataMax, int categories, double lengthPixels)
{
    m_ticks.clear();
    switch (m_scale) {
    case Scale::Labels:
        categories = static_cast<int>(m_labels.size());
        m_low = -0.5;
        m_high = qMax(categories, 1) - 0.5;
        for (int i = 0; i < categories; ++i) {
            if (!m_labels.at(i).isEmpty())
                m_ticks.append({double(i), m_labels.at(i), true});
        }
        return;
    case Scale::Linear:
        prepareLinear(lengthPixels);
        return;
    case Scale::Date:
        prepareDate(dataMin, dataMax, lengthPixels);
        return;
    case Scale::Auto:
        if (categories > 0) { // an index axis, as for bars without x values
            m_low = -0.5;
            m_high = categories - 0.5;
            const double step = niceStep(categories * 40.0 / qMax(lengthPixels, 1.0));
            for (double v = 0; v < categories && m_ticks.size() < maxTicks; v += step)
                m_ticks.append({v, numberLabel(v), true});
            return;
        }
        prepareAuto(dataMin, dataMax, lengthPixels);
        return;
    }
}

void ChartAxis::prepareLinear(double)
{
    const double inc = m_majorInc > 0 ? m_majorInc : niceStep((m_upper - m_lower) / 5);
    m_low = m_lower;
    m_high = m_upper > m_lower ? m_upper : m_lower + inc;
    const double lastTick = qMax(m_lower, m_upper); // an empty range keeps its one tick
    for (qsizetype k = 0; k < maxTicks; ++k) {
        const double v = m_lower + k * inc;
        if (v > lastTick + inc * 1e-9)
            break;
        const bool shown = labelled(k);
        m_ticks.append({v, shown ? numberLabel(v) : QString(), shown});
    }
}

void ChartAxis::prepareAuto(double dataMin, double dataMax, double lengthPixels)
{
    if (!std::isfinite(dataMin) || !std::isfinite(dataMax) || dataMin > dataMax) {
        dataMin = 0;
        dataMax = 1;
    }
    if (dataMin > 0)
        dataMin = 0;
    if (dataMax < 0)
        dataMax = 0;
    const double wanted = qMax(1.0, std::floor(lengthPixels / 30.0));
    const double step = niceStep(dataMax > dataMin ? (dataMax - dataMin) / wanted : 1);
    m_low = std::floor(dataMin / step) * step;
    m_high = std::ceil(dataMax / step) * step;
    if (m_high <= m_low)
        m_high = m_low + step;
    for (qsizetype k = 0; k < maxTicks; ++k) {
        const double v = m_low + k * step;
        if (v > m_high + step * 1e-9)
            break;
        m_ticks.append({v, numberLabel(v), true});
    }
}

void ChartAxis::prepareDate(double dataMin, double dataMax, double lengthPixels)
{
    if (!std::isfinite(dataMin) || !std::isfinite(dataMax) || dataMin > dataMax)
        dataMin = dataMax = 0;
    if (dataMax <= dataMin) {
        dataMin -= 3600;
        dataMax += 3600;
    }
    m_low = dataMin;
    m_high = dataMax;
    const QFontMetricsF metrics(ChartText::font(QString(), labelPoints));
    const double labelWidth = metrics.horizontalAdvance(ChartTime::format(dataMin, m_dateFormat)) + 16;
    const double minStep = (dataMax - dataMin) * labelWidth / qMax(lengthPixels, 1.0);
    static constexpr std::array<double, 24> steps = {
        1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 10800, 21600, 43200,
        86400, 172800, 604800, 1209600, 2592000, 7776000, 31536000,
    };
    double step = steps.back();
    for (const double s : steps) {
        if (s >= minStep) {
            step = s;
            break;
        }
    }
    while (step < minStep)
        step *= 2;
    for (double v = std::ceil(dataMin / step) * step; v <= dataMax && m_ticks.size() < maxTicks; v += step)
        m_ticks.append({v, ChartTime::format(v, m_dateFormat), true});
}

bool ChartAxis::labelled(qsizetype tickIndex) const
{
    if (m_labelStep <= 0)
        return true;
    return tickIndex >= m_labelOffset && (tickIndex - m_labelOffset) % m_labelStep == 0;
}

QString ChartAxis::numberLabel(double value) const
{
    if (std::abs(value) < 1e-12)
        value = 0;
    return QString::number(value, 'g', 12);
}

double ChartAxis::valueAt(double fraction) const
{
    return m_low + fraction * (m_high - m_low);
}

void ChartAxis::draw(QPainter &painter, const QRectF &plot, const QRectF &picture, Qt::Orientation side) const
{
    const AxisSide axis{side == Qt::Horizontal, plot};
    const int alignment = axis.labelAlignment();
    const QFont font = ChartText::font(QString(), labelPoints);
    const QColor text = ChartColor::resolve(ChartColor::Text);
    painter.setPen(text);
    QList<PlacedLabel> placed;
    for (const Tick &tick : m_ticks) {
        const double f = fraction(tick.value);
        if (f < -1e-9 || f > 1 + 1e-9)
            continue;
        const double at = axis.along(f);
        QPointF anchor = axis.point(at, axis.out(tickLength + 1));
        anchor += axis.labelShift(insideShift(ChartText::anchoredBox(anchor, alignment, tick.label, font), picture));
        placed.append({at, anchor, ChartText::anchoredBox(anchor, alignment, tick.label, font), &tick.label});
    }
    chooseShown(placed);
    double labelsEdge = axis.out(tickLength); // the labels' edge farthest from the plot area
    for (const PlacedLabel &label : std::as_const(placed)) {
        const double length = label.shown ? tickLength : tickLength / 2;
        painter.drawLine(axis.tick(label.at, length));
        if (!label.shown)
            continue;
        const QRectF box = ChartText::drawAnchored(painter, label.anchor, alignment, *label.text, font, text);
        labelsEdge = axis.farther(labelsEdge, box);
    }
    if (!m_title.isEmpty()) {
        const QFont titleFont = ChartText::font(m_titleFont, m_titleSize);
        QPointF anchor = axis.point(axis.middle(), axis.beyond(labelsEdge));
        const QRectF box = ChartText::anchoredBox(anchor, alignment, m_title, titleFont, axis.titleAngle());
        anchor += axis.titleShift(insideShift(box, picture));
        ChartText::drawAnchored(painter, anchor, alignment, m_title, titleFont, ChartColor::resolve(m_titleColor),
                                axis.titleAngle());
    }
}
