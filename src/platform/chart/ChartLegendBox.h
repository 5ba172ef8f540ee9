#pragma once

#include <QString>

// Where and how an XYChart lists its named data sets: a colour key and the
// name per entry, side by side (wrapping at the width when one is set) or
// one under the other.
class ChartLegendBox
{
public:
    ChartLegendBox(int x, int y, bool vertical, const QString &font, double fontSize);

    // Which point of the box sits at (x, y), as a keypad alignment (7 top
    // left, the default; 2 bottom centre; ...).
    void setAlignment(int alignment) { m_alignment = alignment; }
    void setWidth(int width) { m_width = width; }

    int x() const { return m_x; }
    int y() const { return m_y; }
    bool vertical() const { return m_vertical; }
    const QString &font() const { return m_font; }
    double fontSize() const { return m_fontSize; }
    int alignment() const { return m_alignment; }
    int width() const { return m_width; }

private:
    int m_x;
    int m_y;
    bool m_vertical;
    QString m_font;
    double m_fontSize;
    int m_alignment = 7;
    int m_width = 0;
};
