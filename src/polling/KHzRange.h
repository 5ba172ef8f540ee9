#pragma once

#include <QStringView>

#include <optional>

// A closed range of frequencies in kHz. Never swapped: a range whose low end
// lies above its high end holds nothing.
struct KHzRange
{
    double low = 0.0;
    double high = 0.0;

    bool contains(double kHz) const { return low <= kHz && kHz <= high; }

    // "low-high": a range only when the text holds exactly one "-"; each
    // side is read as a number as it stands (no number reads as 0).
    static std::optional<KHzRange> fromLowDashHigh(QStringView text);
};
