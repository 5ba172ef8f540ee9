#pragma once

#include "rankings/SnrClass.h"

#include <QList>

#include <memory>

class XYChart;

// Builds the SNR history chart: six band curves over a date axis with a
// fixed 0-50 dB scale, a title and a legend along the bottom.
namespace SnrChart {

// Sorts the samples by date in place (undated ones last) and builds the
// chart of the dated ones; nullptr when there is none to draw.
std::unique_ptr<XYChart> build(QList<SnrClass> &samples, int width, int height);

} // namespace SnrChart
