/*
 * Stores the legend's position, direction and font; alignment and width keep their defaults until
 * set.
 */
#include "platform/chart/ChartLegendBox.h"

ChartLegendBox::ChartLegendBox(int x, int y, bool vertical, const QString &font, double fontSize)
    : m_x(x)
    , m_y(y)
    , m_vertical(vertical)
    , m_font(font)
    , m_fontSize(fontSize)
{
}
