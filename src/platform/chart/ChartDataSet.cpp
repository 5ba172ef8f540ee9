/*
 * Holds one series and works out its colour when asked, falling back to the automatic data colour
 * for the caller's index.
 */
#include "platform/chart/ChartDataSet.h"

ChartDataSet::ChartDataSet(const QList<double> &values, ChartColorValue color, const QString &name)
    : m_values(values)
    , m_color(color)
    , m_name(name)
{
}

void ChartDataSet::setDataColor(ChartColorValue color, ChartColorValue, ChartColorValue, ChartColorValue)
{
    m_color = color;
}

QColor ChartDataSet::color(int autoIndex) const
{
    // Auto gives dataColor(autoIndex); any other value resolves on its own.
    return ChartColor::resolve(m_color, ChartColor::dataColor(autoIndex));
}
