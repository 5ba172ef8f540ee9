/*
 * Builds an XY chart from titles, a plot area, a legend, two axes and bar or line layers, then
 * paints it with QPainter. The setters only store their settings. paint() first prepares both axes
 * from the layers' data and then draws, in order, the plot background and grid, the layers clipped
 * to the plot, the plot edge, the axes, the titles, the legend and the border. toPixel and the
 * getXValue/getYValue pair map between values and pixels through the axes' fractions and m_plot,
 * so they depend on prepareAxes having run. Automatic colours go to data sets in layer order, and
 * the drawing code and the legend count them the same way.
 */
#include "platform/chart/XYChart.h"

#include "platform/chart/ChartLine.h"
#include "platform/chart/ChartText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// NoValue marks a missing point, so any value at or above it counts as missing, and so do
// infinities and NaN.
bool isPoint(double v)
{
    return std::isfinite(v) && v < XYChart::NoValue;
}

void widen(double &low, double &high, double v)
{
    if (!isPoint(v))
        return;
    low = qMin(low, v);
    high = qMax(high, v);
}

// Pixel coordinates this far out are still exact in a double and far
// inside what the clipping below works with.
constexpr double farPixel = 1e9;

// A pixel position bounded to +-farPixel, or nothing when it is not a number.
std::optional<QPointF> boundedPixel(QPointF p)
{
    // NaN has no position, so the point is dropped; an infinity is clamped to ±farPixel like any
    // other far value.
    if (std::isnan(p.x()) || std::isnan(p.y()))
        return std::nullopt;
    return QPointF(qBound(-farPixel, p.x(), farPixel), qBound(-farPixel, p.y(), farPixel));
}

struct LegendEntry {
    QString name;
    QColor color;
};

} // namespace

// The default plot area leaves 50 px at the left, 20 at the top, 20 at the right and 40 at the
// bottom; a 400×300 chart gets a 330×240 plot at (50, 20).
XYChart::XYChart(int width, int height, ChartColorValue bgColor, ChartColorValue edgeColor, int)
    : m_width(width)
    , m_height(height)
    , m_bgColor(bgColor)
    , m_edgeColor(edgeColor)
    , m_plot(50, 20, qMax(1, width - 70), qMax(1, height - 60))
{
}

void XYChart::addTitle(int alignment, const QString &text, const QString &font, double fontSize,
                       ChartColorValue fontColor, ChartColorValue bgColor, ChartColorValue edgeColor)
{
    m_titles.append({alignment, text, font, fontSize, fontColor, bgColor, edgeColor});
}

void XYChart::setPlotArea(int x, int y, int width, int height, ChartColorValue bgColor, ChartColorValue altBgColor,
                          ChartColorValue edgeColor, ChartColorValue hGridColor, ChartColorValue vGridColor)
{
    // A width or height of at least 1 keeps the divisions in getXValue, getYValue and drawBars
    // away from zero.
    m_plot = QRect(x, y, qMax(1, width), qMax(1, height));
    m_plotBg = bgColor;
    m_plotAltBg = altBgColor;
    m_plotEdge = edgeColor;
    m_hGrid = hGridColor;
    m_vGrid = vGridColor;
}

ChartLegendBox &XYChart::addLegend(int x, int y, bool vertical, const QString &font, double fontSize)
{
    // A second call replaces the legend made by the first.
    m_legend.emplace(x, y, vertical, font, fontSize);
    return *m_legend;
}

ChartLayer &XYChart::addBarLayer(const QList<double> &data, ChartColorValue color, const QString &name, int)
{
    // Each layer is held through a unique_ptr, so the returned reference stays valid when later
    // layers make the vector grow.
    m_layers.push_back(std::make_unique<ChartLayer>(ChartLayer::Kind::Bar));
    m_layers.back()->addDataSet(data, color, name);
    return *m_layers.back();
}

ChartLayer &XYChart::addLineLayer(int, int)
{
    m_layers.push_back(std::make_unique<ChartLayer>(ChartLayer::Kind::Line));
    return *m_layers.back();
}

void XYChart::prepareAxes()
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    double xLow = inf, xHigh = -inf, yLow = inf, yHigh = -inf;
    int categories = 0;
    bool hasBars = false;
    // A long curve is scanned only for an axis that takes its range from it.
    const bool xFromData = m_xAxis.rangeFromData();
    const bool yFromData = m_yAxis.rangeFromData();
    for (const auto &layer : m_layers) {
        hasBars = hasBars || layer->kind() == ChartLayer::Kind::Bar;
        const qsizetype points = layer->pointCount();
        // A layer with no x data is placed by index on a category axis, so the category count is
        // the largest point count among those layers.
        if (layer->xData().isEmpty())
            categories = qMax(categories, static_cast<int>(points));
        if (xFromData) {
            for (qsizetype i = 0; i < points; ++i)
                widen(xLow, xHigh, layer->xValue(i));
        }
        if (yFromData) {
            for (const auto &set : layer->dataSets()) {
                for (const double v : set->values())
                    widen(yLow, yHigh, v);
            }
        }
    }
    if (hasBars)
        widen(yLow, yHigh, 0.0); // bars stand on zero
    m_xAxis.prepare(xLow, xHigh, categories, m_plot.width());
    m_yAxis.prepare(yLow, yHigh, 0, m_plot.height());
}

QPointF XYChart::toPixel(double x, double y) const
{
    // Pixel rows grow downward, so y is flipped: with the plot at (50, 20) and 330×240, a y
    // fraction of 0.25 lands at 20 + 240 - 60 = 200.
    return {m_plot.left() + m_xAxis.fraction(x) * m_plot.width(),
            m_plot.top() + m_plot.height() - m_yAxis.fraction(y) * m_plot.height()};
}

QImage XYChart::makeImage()
{
    if (m_width <= 0 || m_height <= 0)
        return {};
    QImage image(m_width, m_height, QImage::Format_ARGB32_Premultiplied);
    // The picture starts transparent, so it stays transparent wherever the background colour
    // resolves to nothing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter);
    return image;
}

void XYChart::paint(QPainter &painter)
{
    const QColor background = ChartColor::resolve(m_bgColor, Qt::white);
    if (background.isValid())
        painter.fillRect(0, 0, m_width, m_height, background);
    // The axes must be prepared before anything calls fraction(), which means before the grid, the
    // layers and the axes are drawn.
    prepareAxes();
    drawPlotBackground(painter);
    painter.save();
    painter.setClipRect(m_plot.adjusted(0, 0, 1, 1));
    // One counter runs across all layers, and drawLegend counts the same way, so a legend key has
    // the same colour as its data set.
    int autoIndex = 0;
    for (const auto &layer : m_layers) {
        if (layer->kind() == ChartLayer::Kind::Bar)
            drawBars(painter, *layer, autoIndex);
        else
            drawLines(painter, *layer, autoIndex);
    }
    // The restore lifts the plot clip before the edge, axes, titles and legend, which lie outside
    // the plot.
    painter.restore();
    if (!ChartColor::isNone(m_plotEdge)) {
        painter.setPen(ChartColor::resolve(m_plotEdge));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(m_plot);
    }
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF picture(0, 0, m_width, m_height);
    m_xAxis.draw(painter, QRectF(m_plot), picture, Qt::Horizontal);
    m_yAxis.draw(painter, QRectF(m_plot), picture, Qt::Vertical);
    for (const Title &title : m_titles)
        drawTitle(painter, title);
    drawLegend(painter);
    if (!ChartColor::isNone(m_edgeColor)) {
        painter.setPen(ChartColor::resolve(m_edgeColor));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(0, 0, m_width - 1, m_height - 1);
    }
}

void XYChart::drawPlotBackground(QPainter &painter) const
{
    if (!ChartColor::isNone(m_plotBg))
        painter.fillRect(m_plot, ChartColor::resolve(m_plotBg));
    QList<double> rows; // pixel rows of the horizontal grid, bottom first
    for (const ChartAxis::Tick &tick : m_yAxis.ticks()) {
        const double f = m_yAxis.fraction(tick.value);
        // The tolerance keeps a tick that sits exactly at either end of the axis despite rounding.
        if (tick.major && f >= -1e-9 && f <= 1 + 1e-9)
            rows.append(m_plot.top() + m_plot.height() - f * m_plot.height());
    }
    if (!ChartColor::isNone(m_plotAltBg)) {
        // The bands between rows 0–1, 2–3 and so on are filled, so rows at 260, 200, 140 and 80
        // shade 200–260 and 80–140.
        for (qsizetype i = 1; i < rows.size(); i += 2)
            painter.fillRect(QRectF(m_plot.left(), rows.at(i), m_plot.width(), rows.at(i - 1) - rows.at(i)),
                             ChartColor::resolve(m_plotAltBg));
    }
    if (!ChartColor::isNone(m_hGrid)) {
        painter.setPen(ChartColor::resolve(m_hGrid));
        double last = std::numeric_limits<double>::infinity();
        for (const double y : rows) {
            // The variable last starts at infinity, so the first row is always drawn.
            if (std::abs(last - y) < 3)
                continue; // grid lines closer than this would only grey the plot
            painter.drawLine(QPointF(m_plot.left(), y), QPointF(m_plot.right(), y));
            last = y;
        }
    }
    if (!ChartColor::isNone(m_vGrid)) {
        painter.setPen(ChartColor::resolve(m_vGrid));
        for (const ChartAxis::Tick &tick : m_xAxis.ticks()) {
            const double f = m_xAxis.fraction(tick.value);
            if (tick.major && f >= 0 && f <= 1) {
                const double x = m_plot.left() + f * m_plot.width();
                painter.drawLine(QPointF(x, m_plot.top()), QPointF(x, m_plot.bottom()));
            }
        }
    }
}

void XYChart::drawBars(QPainter &painter, const ChartLayer &layer, int &autoIndex) const
{
    const qsizetype points = layer.pointCount();
    const auto sets = static_cast<double>(layer.dataSets().size());
    if (points == 0 || sets == 0) {
        // An empty layer still uses up its sets' colours, so later sets keep the colours the
        // legend shows for them.
        autoIndex += static_cast<int>(sets);
        return;
    }
    // On a category axis neighbouring categories lie one unit apart, so the slot is the pixel
    // width of one unit; with x data the plot width is shared out by point count instead.
    const double slot = m_plot.width() * std::abs(m_xAxis.fraction(1) - m_xAxis.fraction(0));
    const double slotWidth = layer.xData().isEmpty() ? slot : m_plot.width() / static_cast<double>(points);
    // 80% of the slot is shared among the sets, with at least 1 px each: a 30 px slot with 3 sets
    // gives 8 px bars.
    const double barWidth = qMax(1.0, slotWidth * 0.8 / sets);
    const QRectF guard = QRectF(m_plot).adjusted(-16, -16, 16, 16);
    // Clamping the zero fraction to the plot makes bars start at the bottom or top edge when zero
    // lies off the axis.
    const double base = qBound(0.0, m_yAxis.fraction(0), 1.0);
    const double baseY = m_plot.top() + m_plot.height() - base * m_plot.height();
    int k = 0;
    for (const auto &set : layer.dataSets()) {
        const QColor color = set->color(autoIndex++);
        for (qsizetype i = 0; i < set->values().size(); ++i) {
            const double v = set->values().at(i);
            if (!isPoint(v))
                continue;
            // Cut to the plot like the lines: a far value fills its bar to the edge.
            const std::optional<QPointF> top = boundedPixel(toPixel(layer.xValue(i), v));
            if (!top)
                continue;
            // The sets stand side by side, centred on the point's x: with 3 bars of 8 px the sets
            // span x-12..x-4, x-4..x+4 and x+4..x+12.
            const double left = top->x() - barWidth * sets / 2 + k * barWidth;
            // Ordering the bar's two ends makes a value below the base hang down from it.
            const QRectF bar(QPointF(left, qMin(top->y(), baseY)), QPointF(left + barWidth, qMax(top->y(), baseY)));
            const QRectF shown = bar.intersected(guard);
            if (!shown.isEmpty())
                painter.fillRect(shown, color);
        }
        ++k;
    }
}

void XYChart::drawLines(QPainter &painter, const ChartLayer &layer, int &autoIndex) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The rasteriser works in fixed point: one value far off the scale would
    // overflow it and lose or smear the whole curve. Each segment is cut to
    // a margin around the plot (the painter clips to the plot itself).
    const QRectF guard = QRectF(m_plot).adjusted(-16, -16, 16, 16);
    for (const auto &set : layer.dataSets()) {
        QPen pen(set->color(autoIndex++));
        pen.setWidth(qMax(1, set->lineWidth()));
        // ChartLine is given the pen's width, which sets the thickness of the bars it uses in
        // place of dense runs of segments.
        ChartLine line(guard, pen.widthF());
        for (qsizetype i = 0; i < set->values().size(); ++i) {
            const double v = set->values().at(i);
            const double x = layer.xValue(i);
            const std::optional<QPointF> p =
                isPoint(v) && isPoint(x) ? boundedPixel(toPixel(x, v)) : std::nullopt;
            if (p)
                line.add(*p);
            else
                line.gap();
        }
        // Square caps: the separate segments overlap where they meet, so no
        // seam shows at the points they share.
        pen.setCapStyle(Qt::SquareCap);
        painter.setPen(pen);
        // The segments and bars are read only after the last point has been added, as ChartLine
        // requires; the bars are filled with the pen's colour.
        painter.drawLines(line.segments());
        for (const QRectF &bar : line.bars())
            painter.fillRect(bar, pen.color());
        // A data set of exactly one point is also drawn as a dot with the pen, when that point
        // lies inside the guard.
        if (set->values().size() == 1 && isPoint(set->values().first())) {
            const std::optional<QPointF> p = boundedPixel(toPixel(layer.xValue(0), set->values().first()));
            if (p && guard.contains(*p))
                painter.drawPoint(*p);
        }
    }
    painter.restore();
}

void XYChart::drawTitle(QPainter &painter, const Title &title) const
{
    QFont font = ChartText::font(title.font, title.fontSize);
    // An alignment outside 1–9 falls back to 8, top centre.
    const int a = title.alignment >= 1 && title.alignment <= 9 ? title.alignment : 8;
    const int column = (a - 1) % 3;
    const int row = (a - 1) / 3;
    const bool side = row == 1 && column != 1; // 4 and 6 run along the side
    if (side) {
        // A side title longer than the chart is high is made smaller to fit.
        const double length = QFontMetricsF(font).horizontalAdvance(title.text);
        const double room = m_height - 4.0;
        if (length > room && room > 0)
            font.setPixelSize(qMax(7, static_cast<int>(font.pixelSize() * room / length)));
    }
    // A left title is turned 270° so it reads upward; a right title is turned 90°.
    const int angle = side ? (column == 0 ? 270 : 90) : 0;
    // The anchor sits 2 px in from the chosen edges, or at the middle of the chart.
    const double x = column == 0 ? 2 : column == 1 ? m_width / 2.0 : m_width - 2;
    const double y = row == 2 ? 2 : row == 1 ? m_height / 2.0 : m_height - 2;
    // The box comes from the same call that drawAnchored makes, so the fill and the frame lie
    // exactly under the text.
    const QRectF box = ChartText::anchoredBox(QPointF(x, y), a, title.text, font, angle);
    if (!ChartColor::isNone(title.bgColor))
        painter.fillRect(box, ChartColor::resolve(title.bgColor));
    if (!ChartColor::isNone(title.edgeColor)) {
        painter.setPen(ChartColor::resolve(title.edgeColor));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
    }
    ChartText::drawAnchored(painter, QPointF(x, y), a, title.text, font, ChartColor::resolve(title.fontColor),
                            angle);
}

void XYChart::drawLegend(QPainter &painter) const
{
    if (!m_legend)
        return;
    QList<LegendEntry> entries;
    int autoIndex = 0;
    for (const auto &layer : m_layers) {
        for (const auto &set : layer->dataSets()) {
            // Every set takes a colour from the counter, even one with no name, so the count stays
            // in step with the colours used to draw the layers.
            const QColor color = set->color(autoIndex++);
            if (!set->name().isEmpty())
                entries.append({set->name(), color});
        }
    }
    if (entries.isEmpty())
        return;
    const QFont font = ChartText::font(m_legend->font(), m_legend->fontSize());
    const QFontMetricsF metrics(font);
    const double key = metrics.height() * 0.7;
    const double gap = 10;
    const double lineHeight = metrics.height() + 2;
    // Lay the entries out in rows from (0, 0), then move the box into place.
    QList<QPointF> at;
    QList<int> rowOf;
    QList<double> rowWidths{0};
    double x = 0, y = 0;
    for (const LegendEntry &entry : entries) {
        const double w = key + 4 + metrics.horizontalAdvance(entry.name);
        // A vertical legend gives each entry its own row; a horizontal one wraps only when a width
        // is set and the entry would cross it, and never before the first entry of a row.
        const bool wrap = m_legend->vertical() || (m_legend->width() > 0 && x > 0 && x + w > m_legend->width());
        // The first entry never opens a new row, so y stays 0 for it.
        if (wrap && !at.isEmpty()) {
            x = 0;
            y += lineHeight;
            rowWidths.append(0);
        }
        at.append(QPointF(x, y));
        rowOf.append(static_cast<int>(rowWidths.size() - 1));
        rowWidths.last() = x + w;
        x += w + gap;
    }
    // rowWidths starts with one row, so max_element always has an element to return.
    double boxWidth = *std::max_element(rowWidths.cbegin(), rowWidths.cend());
    if (m_legend->width() > 0 && !m_legend->vertical())
        boxWidth = qMax(boxWidth, double(m_legend->width()));
    // y is the top of the last row, so one more line height gives the box's full height.
    const double boxHeight = y + lineHeight;
    const int a = m_legend->alignment() >= 1 && m_legend->alignment() <= 9 ? m_legend->alignment() : 7;
    // The legend's own (x, y) is anchored by alignment, 7 by default: alignment 7 gives column 0
    // and row 2, so (x, y) is the box's top left corner.
    const double left = m_legend->x() - boxWidth * ((a - 1) % 3) / 2.0;
    const double top = m_legend->y() - boxHeight * (2 - (a - 1) / 3) / 2.0;
    const bool centred = (a - 1) % 3 == 1 && !m_legend->vertical();
    painter.setFont(font);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // With a middle-column alignment and a horizontal legend, each row is centred by half of
        // its spare width.
        const double shift = centred ? (boxWidth - rowWidths.at(rowOf.at(i))) / 2 : 0;
        const QPointF p(left + shift + at.at(i).x(), top + at.at(i).y());
        // The key square is centred vertically within its line.
        painter.fillRect(QRectF(p.x(), p.y() + (lineHeight - key) / 2, key, key), entries.at(i).color);
        painter.setPen(ChartColor::resolve(ChartColor::Text));
        painter.drawText(QRectF(p.x() + key + 4, p.y(), metrics.horizontalAdvance(entries.at(i).name) + 1, lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, entries.at(i).name);
    }
}

double XYChart::getXValue(int x) const
{
    // This is the inverse of toPixel on x, using the axis as prepared by the last paint: with the
    // plot at x = 50 and 330 px wide, pixel 215 gives fraction 0.5.
    return m_xAxis.valueAt((x - m_plot.left()) / static_cast<double>(m_plot.width()));
}

double XYChart::getYValue(int y) const
{
    // y is flipped as in toPixel, so the plot's bottom row gives fraction 0 and its top gives
    // fraction 1.
    return m_yAxis.valueAt((m_plot.top() + m_plot.height() - y) / static_cast<double>(m_plot.height()));
}
