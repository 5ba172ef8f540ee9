#include "platform/chart/ChartAxis.h"

#include "platform/chart/ChartText.h"
#include "platform/chart/ChartTime.h"

#include <QFontMetricsF>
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

// Ticks are drawn only where their label does not run into the last one drawn.
bool clearOf(const QRectF &box, const QRectF &last)
{
    return last.isNull() || !box.adjusted(-2, -1, 2, 1).intersects(last);
}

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

double ChartAxis::fraction(double value) const
{
    return (value - m_low) / (m_high - m_low);
}

double ChartAxis::valueAt(double fraction) const
{
    return m_low + fraction * (m_high - m_low);
}

void ChartAxis::drawHorizontal(QPainter &painter, const QRectF &plot) const
{
    const QFont font = ChartText::font(QString(), labelPoints);
    const QColor text = ChartColor::resolve(ChartColor::Text);
    painter.setPen(text);
    double labelsBottom = plot.bottom() + tickLength;
    QRectF last;
    for (const Tick &tick : m_ticks) {
        const double f = fraction(tick.value);
        if (f < -1e-9 || f > 1 + 1e-9)
            continue;
        const double x = plot.left() + f * plot.width();
        const QPointF anchor(x, plot.bottom() + tickLength + 1);
        const QRectF box = ChartText::anchoredBox(anchor, 8, tick.label, font);
        if (tick.label.isEmpty() || !clearOf(box, last)) {
            painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + tickLength / 2));
            continue;
        }
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + tickLength));
        last = ChartText::drawAnchored(painter, anchor, 8, tick.label, font, text);
        labelsBottom = qMax(labelsBottom, last.bottom());
    }
    if (!m_title.isEmpty()) {
        ChartText::drawAnchored(painter, QPointF(plot.center().x(), labelsBottom + 1), 8, m_title,
                                ChartText::font(m_titleFont, m_titleSize), ChartColor::resolve(m_titleColor));
    }
}

void ChartAxis::drawVertical(QPainter &painter, const QRectF &plot) const
{
    const QFont font = ChartText::font(QString(), labelPoints);
    const QColor text = ChartColor::resolve(ChartColor::Text);
    painter.setPen(text);
    double labelsLeft = plot.left() - tickLength;
    QRectF last;
    for (const Tick &tick : m_ticks) {
        const double f = fraction(tick.value);
        if (f < -1e-9 || f > 1 + 1e-9)
            continue;
        const double y = plot.bottom() - f * plot.height();
        const QPointF anchor(plot.left() - tickLength - 1, y);
        const QRectF box = ChartText::anchoredBox(anchor, 6, tick.label, font);
        if (tick.label.isEmpty() || !clearOf(box, last)) {
            painter.drawLine(QPointF(plot.left() - tickLength / 2, y), QPointF(plot.left(), y));
            continue;
        }
        painter.drawLine(QPointF(plot.left() - tickLength, y), QPointF(plot.left(), y));
        last = ChartText::drawAnchored(painter, anchor, 6, tick.label, font, text);
        labelsLeft = qMin(labelsLeft, last.left());
    }
    if (!m_title.isEmpty()) {
        ChartText::drawAnchored(painter, QPointF(labelsLeft - 1, plot.center().y()), 6, m_title,
                                ChartText::font(m_titleFont, m_titleSize), ChartColor::resolve(m_titleColor),
                                270);
    }
}
