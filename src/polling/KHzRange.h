#pragma once

// A closed range of frequencies in kHz. Never swapped: a range whose low end
// lies above its high end holds nothing.
struct KHzRange
{
    double low = 0.0;
    double high = 0.0;

    bool contains(double kHz) const { return low <= kHz && kHz <= high; }
};
