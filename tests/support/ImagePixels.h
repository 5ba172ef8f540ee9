#pragma once

#include <QImage>

#include <optional>

// How many pixels of a picture have the given colour (alpha ignored).
inline int pixelsOf(const QImage &image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    }
    return count;
}

// The highest and the lowest row of one pixel column that have the given
// colour (alpha ignored); none when no row has it.
struct ColourRows
{
    int top;
    int bottom;
};

inline std::optional<ColourRows> rowsOf(const QImage &image, QRgb colour, int x)
{
    std::optional<ColourRows> rows;
    for (int y = 0; y < image.height(); ++y) {
        if ((image.pixel(x, y) & 0xFFFFFF) != (colour & 0xFFFFFF))
            continue;
        if (!rows)
            rows = ColourRows{y, y};
        rows->bottom = y;
    }
    return rows;
}
