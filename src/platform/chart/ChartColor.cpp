/*
 * Turns the chart layer's 32-bit colour values into QColors. resolve tests Auto first, then the
 * palette form, whose entries below 8 come from the fixed table and the rest from the data table
 * through dataColor; any other value is an RGB with its top byte as transparency. isNone makes the
 * same checks in the same order.
 */
#include "platform/chart/ChartColor.h"

#include <array>

namespace ChartColor {

namespace {

// Palette entries 0..2 are background, axis/line and text; data colours
// follow from entry 8 on.
constexpr std::array<QRgb, 8> fixedPalette = {
    0xffffff, 0x000000, 0x000000, 0x808080, 0x808080, 0x808080, 0x808080, 0x808080,
};

constexpr std::array<QRgb, 32> dataPalette = {
    0xff3333, 0x33ff33, 0x6666ff, 0xffff00, 0xff66ff, 0x99ffff, 0xffcc33, 0xcccccc,
    0xcc9999, 0x339966, 0x999900, 0xcc3300, 0x669999, 0x993333, 0x006600, 0x990099,
    0xff9966, 0x99ff99, 0x9999ff, 0xcc6600, 0x33cc33, 0xcc99ff, 0xff6666, 0x99cc66,
    0x009999, 0xcc3333, 0x9933ff, 0xff0000, 0x0000ff, 0x00ff00, 0xffcc99, 0x999999,
};

} // namespace

QColor dataColor(int index)
{
    const auto n = static_cast<int>(dataPalette.size());
    // The double modulo keeps negative indexes in range: index -1 gives 31, and index 33 gives 1.
    return QColor::fromRgb(dataPalette[static_cast<size_t>(((index % n) + n) % n)]);
}

QColor resolve(ChartColorValue value, const QColor &automatic)
{
    // Auto must be tested first, since 0xFFFFFFFF also matches the palette pattern below.
    if (value == Auto)
        return automatic;
    if ((value & 0xFFFF0000u) == 0xFFFF0000u) {
        const quint32 entry = value & 0xFFFFu;
        if (entry < fixedPalette.size())
            return QColor::fromRgb(fixedPalette[entry]);
        // Entry 8 gives data colour 0, entry 9 data colour 1, and so on.
        return dataColor(static_cast<int>(entry - fixedPalette.size()));
    }
    QColor color = QColor::fromRgb(value & 0xFFFFFFu);
    // A top byte of 0x00 gives alpha 255 (opaque), and 0xFF gives alpha 0.
    color.setAlpha(255 - static_cast<int>(value >> 24));
    return color;
}

bool isNone(ChartColorValue value)
{
    if (value == Auto)
        return true;
    if ((value & 0xFFFF0000u) == 0xFFFF0000u)
        return false; // a palette entry
    // A top byte of 0xFF outside the palette form, as in Transparent, is fully transparent.
    return (value >> 24) == 0xFFu;
}

} // namespace ChartColor
