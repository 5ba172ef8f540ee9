#pragma once

#include <QDateTime>
#include <QString>

// The SNR chart's pointer read-out: the date and dB value under the pointer,
// shown after the holding window's own title.
namespace SnrReadout {

// The plot area of a chart of the given size; its edges count as inside.
bool insidePlotArea(int x, int y, int width, int height);

// "<title> MM/dd/yyyy hh:mm <dB> dB", the value with one decimal and no
// leading zero (12.34 gives 12.3, 0.5 gives .5).
QString title(const QString &parentTitle, const QDateTime &pointerTime, double dB);

// The number pattern "##.0".
QString tenths(double value);

} // namespace SnrReadout
