/*
 * Owns the layer's data sets through unique_ptr, so the references that addDataSet returns stay
 * valid as the vector grows.
 */
#include "platform/chart/ChartLayer.h"

ChartLayer::ChartLayer(Kind kind)
    : m_kind(kind)
{
}

ChartDataSet &ChartLayer::addDataSet(const QList<double> &values, ChartColorValue color, const QString &name)
{
    m_dataSets.push_back(std::make_unique<ChartDataSet>(values, color, name));
    return *m_dataSets.back();
}

void ChartLayer::setXData(const QList<double> &xValues)
{
    m_xData = xValues;
}

double ChartLayer::xValue(qsizetype i) const
{
    // Past the end of the given x values, the index itself is used: with two x values, point 5 has
    // x 5.
    return i < m_xData.size() ? m_xData.at(i) : static_cast<double>(i);
}

qsizetype ChartLayer::pointCount() const
{
    // The longest data set sets the count, and a layer with no sets gives 0.
    qsizetype count = 0;
    for (const auto &set : m_dataSets)
        count = qMax(count, set->values().size());
    return count;
}
