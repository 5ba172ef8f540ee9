/*
 * Turns font-file style names into fonts and places single-line text in a box anchored by a keypad
 * alignment. anchoredBox sizes the box from the font's metrics and swaps its width and height for
 * a quarter turn. drawAnchored asks anchoredBox for that box, rotates the painter about its centre
 * and draws the upright text centred there, so the box it draws in and the box it returns are the
 * same.
 */
#include "platform/chart/ChartText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace ChartText {

QFont font(const QString &name, double points)
{
    QFont f;
    const QString lower = name.toLower();
    // "bd" or "bi" marks bold, and "bi" or a name ending in "i.ttf" marks italic, so "arialbi.ttf"
    // is both and "arialbd.ttf" is bold only.
    f.setBold(lower.contains(QLatin1String("bd")) || lower.contains(QLatin1String("bi")));
    f.setItalic(lower.contains(QLatin1String("bi")) || lower.endsWith(QLatin1String("i.ttf")));
    // Sizes are points at 96 pixels per inch, whatever screen draws the image.
    f.setPixelSize(qMax(1, static_cast<int>(std::lround(points * 4.0 / 3.0))));
    return f;
}

QRectF anchoredBox(const QPointF &anchor, int alignment, const QString &text, const QFont &font, int angle)
{
    const QFontMetricsF metrics(font);
    QSizeF size(metrics.horizontalAdvance(text), metrics.height());
    if (angle == 90 || angle == 270)
        size.transpose();
    if (alignment < 1 || alignment > 9)
        alignment = 5;
    const int column = (alignment - 1) % 3; // 0 left, 1 centre, 2 right
    const int row = (alignment - 1) / 3;    // 0 bottom, 1 middle, 2 top
    // Alignment 9 gives column 2 and row 2, so left = x - width and top = y, which puts the anchor
    // at the box's top right corner; alignment 1 gives left = x and top = y - height, which puts
    // it at the bottom left.
    const double left = anchor.x() - size.width() * column / 2.0;
    const double top = anchor.y() - size.height() * (2 - row) / 2.0;
    return {QPointF(left, top), size};
}

QRectF drawAnchored(QPainter &painter, const QPointF &anchor, int alignment, const QString &text,
                    const QFont &font, const QColor &color, int angle)
{
    const QRectF box = anchoredBox(anchor, alignment, text, font, angle);
    // Empty text or an invalid colour paints nothing, but the box is still returned for layout.
    if (text.isEmpty() || !color.isValid())
        return box;
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.translate(box.center());
    painter.rotate(angle);
    const QFontMetricsF metrics(font);
    // The painter is already turned, so the text is measured and drawn upright around the origin,
    // and its centre lands on the box's centre.
    const QSizeF upright(metrics.horizontalAdvance(text), metrics.height());
    painter.drawText(QRectF(QPointF(-upright.width() / 2.0, -upright.height() / 2.0), upright),
                     Qt::AlignCenter | Qt::TextSingleLine, text);
    painter.restore();
    return box;
}

} // namespace ChartText
