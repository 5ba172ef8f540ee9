#include "rankings/SnrReadout.h"

#include <cmath>

namespace SnrReadout {

namespace {

// The chart's plot area lies 60 pixels from the left, 20 from the right,
// 30 from the top and 100 from the bottom (room for the axis and legend).
constexpr int plotLeft = 60;
constexpr int plotRightMargin = 20;
constexpr int plotTop = 30;
constexpr int plotBottomMargin = 100;

} // namespace

bool insidePlotArea(int x, int y, int width, int height)
{
    return x >= plotLeft && x <= width - plotRightMargin && y >= plotTop && y <= height - plotBottomMargin;
}

QString tenths(double value)
{
    const double rounded = std::round(value * 10.0) / 10.0;
    QString digits = QString::number(std::abs(rounded), 'f', 1);
    if (digits.startsWith(QLatin1String("0.")))
        digits.remove(0, 1);
    return rounded < 0 ? QLatin1Char('-') + digits : digits;
}

QString title(const QString &parentTitle, const QDateTime &pointerTime, double dB)
{
    return parentTitle + QLatin1Char(' ') + pointerTime.toString(QStringLiteral("MM/dd/yyyy HH:mm"))
         + QLatin1Char(' ') + tenths(dB) + QStringLiteral(" dB");
}

} // namespace SnrReadout
