#pragma once

#include "platform/chart/ChartColor.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// One axis of an XYChart: text labels (one per category), a linear scale, a
// date scale or, when none is set, a scale worked out from the data.
// Positions along the axis are fractions: 0 at the plot area's left (x axis)
// or bottom (y axis) edge, 1 at the opposite edge.
class ChartAxis
{
public:
    enum class Scale { Auto, Labels, Linear, Date };

    struct Tick {
        double value = 0;
        QString label; // empty: a tick without a label
        bool major = true; // major ticks carry the grid lines
    };

    // One label per category; category i is the x value i.
    void setLabels(const QStringList &labels);
    void setTitle(const QString &text, const QString &font = QString(), double fontSize = 8,
                  ChartColorValue fontColor = ChartColor::Text);
    // A tick every majorTickInc from lowerLimit to upperLimit (minor ticks are
    // not drawn). An upper limit at or below the lower one still draws.
    void setLinearScale(double lowerLimit, double upperLimit, double majorTickInc, double minorTickInc = 0);
    // Labels only every majorTickStep-th tick, counted from majorTickOffset.
    void setLabelStep(int majorTickStep, int minorTickStep = 0, int majorTickOffset = 0,
                      int minorTickOffset = -2147483647);
    // Values are ChartTime date values; the range and ticks follow the data,
    // labels use the given format (see ChartTime::format).
    void setDateScale(const QString &labelFormat);

    Scale scale() const { return m_scale; }
    const QString &title() const { return m_title; }

    // Called by the chart before drawing: fixes the range and the ticks for
    // the data range and category count given and the axis length in pixels.
    void prepare(double dataMin, double dataMax, int categories, double lengthPixels);
    double fraction(double value) const { return (value - m_low) / (m_high - m_low); }
    double valueAt(double fraction) const;
    // Whether prepare() takes the range from the data (else the scale or the
    // labels fix it).
    bool rangeFromData() const { return m_scale == Scale::Auto || m_scale == Scale::Date; }
    const QList<Tick> &ticks() const { return m_ticks; }

    // Draws ticks, labels and title beside the plot area (a horizontal
    // axis below it, a vertical one on its left). A label that would reach
    // past the picture's edge is moved back inside it; its tick stays where
    // the value is.
    void draw(QPainter &painter, const QRectF &plot, const QRectF &picture, Qt::Orientation side) const;

private:
    void prepareLinear(double lengthPixels);
    void prepareAuto(double dataMin, double dataMax, double lengthPixels);
    void prepareDate(double dataMin, double dataMax, double lengthPixels);
    QString numberLabel(double value) const;
    bool labelled(qsizetype tickIndex) const;

    Scale m_scale = Scale::Auto;
    QStringList m_labels;
    QString m_title;
    QString m_titleFont;
    double m_titleSize = 8;
    ChartColorValue m_titleColor = ChartColor::Text;
    double m_lower = 0;
    double m_upper = 0;
    double m_majorInc = 0;
    int m_labelStep = 0;
    int m_labelOffset = 0;
    QString m_dateFormat;
    double m_low = 0; // the range in force after prepare()
    double m_high = 1;
    QList<Tick> m_ticks;
};
