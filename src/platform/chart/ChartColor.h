#pragma once

#include <QColor>
#include <QtGlobal>

// Colour values of the chart layer, in the notation of the chart engine the
// program's charts were first drawn with, so callers can pass the same
// numbers: 0xRRGGBB is an opaque colour, the top byte is transparency
// (0x00 opaque .. 0xFF fully transparent), 0xFFFF00nn is entry nn of the
// chart palette, and -1 (0xFFFFFFFF) asks for the automatic colour or, where
// no automatic colour applies, for nothing to be drawn.
using ChartColorValue = quint32;

namespace ChartColor {

inline constexpr ChartColorValue Background = 0xFFFF0000; // palette background (white)
inline constexpr ChartColorValue Text = 0xFFFF0002;       // palette text (black)
inline constexpr ChartColorValue Transparent = 0xFF000000;
inline constexpr ChartColorValue Auto = 0xFFFFFFFF;       // -1
inline constexpr ChartColorValue LightGrey = 0xC0C0C0;

// The QColor a value stands for; Auto gives `automatic` (which may be an
// invalid QColor, meaning "draw nothing").
QColor resolve(ChartColorValue value, const QColor &automatic = QColor());

// The automatic colour of the n-th data set of a chart (0-based).
QColor dataColor(int index);

// True when the value draws nothing (transparent, or Auto without a default).
bool isNone(ChartColorValue value);

} // namespace ChartColor
