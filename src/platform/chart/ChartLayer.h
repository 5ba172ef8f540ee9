#pragma once

#include "platform/chart/ChartColor.h"
#include "platform/chart/ChartDataSet.h"

#include <QList>

#include <memory>
#include <vector>

// One layer of an XYChart: bars or lines, one or more data sets drawn over
// the same x values (category indexes, or the values given by setXData).
class ChartLayer
{
public:
    enum class Kind { Bar, Line };

    explicit ChartLayer(Kind kind);

    // The returned data set lives as long as the chart.
    ChartDataSet &addDataSet(const QList<double> &values, ChartColorValue color = ChartColor::Auto,
                             const QString &name = QString());
    void setXData(const QList<double> &xValues);

    Kind kind() const { return m_kind; }
    const std::vector<std::unique_ptr<ChartDataSet>> &dataSets() const { return m_dataSets; }
    const QList<double> &xData() const { return m_xData; }
    // The x value of point i: xData(i) when given, else i.
    double xValue(qsizetype i) const;
    qsizetype pointCount() const;

private:
    Kind m_kind;
    std::vector<std::unique_ptr<ChartDataSet>> m_dataSets;
    QList<double> m_xData;
};
