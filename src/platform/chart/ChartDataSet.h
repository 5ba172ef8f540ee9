#pragma once

#include "platform/chart/ChartColor.h"

#include <QList>
#include <QString>

// One series of a chart layer: its values, colour, legend name and line width.
class ChartDataSet
{
public:
    ChartDataSet(const QList<double> &values, ChartColorValue color, const QString &name);

    void setLineWidth(int width) { m_lineWidth = width; }
    void setDataColor(ChartColorValue color, ChartColorValue edgeColor = ChartColor::Auto,
                      ChartColorValue shadowColor = ChartColor::Auto,
                      ChartColorValue shadowEdgeColor = ChartColor::Auto);

    const QList<double> &values() const { return m_values; }
    const QString &name() const { return m_name; }
    int lineWidth() const { return m_lineWidth; }
    // The colour drawn: its own, or the automatic colour of its place among
    // the chart's data sets.
    QColor color(int autoIndex) const;

private:
    QList<double> m_values;
    ChartColorValue m_color;
    QString m_name;
    int m_lineWidth = 1;
};
