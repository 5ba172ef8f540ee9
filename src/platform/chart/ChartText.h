#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

// Fonts and anchored text for the chart layer.
namespace ChartText {

// A font from a font-file style name ("" default, "arialbd.ttf" bold,
// "arialbi.ttf" bold italic, "ariali.ttf" italic) and a size in points.
QFont font(const QString &name, double points);

// Draws text so that the point given sits at the place of the text's box
// named by a keypad alignment (7 8 9 top, 4 5 6 middle, 1 2 3 bottom; 5 is
// the centre), turned by angle degrees clockwise (0, 90 or 270). Returns the
// box it drew in.
QRectF drawAnchored(QPainter &painter, const QPointF &anchor, int alignment, const QString &text,
                    const QFont &font, const QColor &color, int angle = 0);

// The box drawAnchored would use, without drawing.
QRectF anchoredBox(const QPointF &anchor, int alignment, const QString &text, const QFont &font,
                   int angle = 0);

} // namespace ChartText
