#pragma once

#include "platform/chart/ChartAxis.h"
#include "platform/chart/ChartColor.h"
#include "platform/chart/ChartLayer.h"
#include "platform/chart/ChartLegendBox.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

// The program's chart layer: an XY chart built with a few calls and rendered
// off-screen into a QImage, drawn with QPainter. The calls and their
// arguments follow the chart engine the program's charts were designed with,
// so a chart is described by the same numbers:
//
//   XYChart c(w, h, ChartColor::Background, ChartColor::Transparent, 0);
//   c.addTitle(8, "Title", "", 12, ChartColor::Text, ChartColor::Transparent, ChartColor::Transparent);
//   c.setPlotArea(30, 10, w - 60, h - 30, -1, -1, 0xC0C0C0, 0xC0C0C0, -1);
//   c.xAxis().setLabels(labels);                       // or setDateScale / setLinearScale
//   c.yAxis().setTitle("Users", "", 8, ChartColor::Text);
//   c.yAxis().setLinearScale(0, max, 1, 0);
//   c.addBarLayer(values, -1, "", 0);                  // or addLineLayer + addDataSet + setXData
//   QImage picture = c.makeImage();                    // null when the chart has no size
//
// Colours use the notation of ChartColor.h (-1 = automatic / none). Text
// sizes are points at 96 dpi; font names "" (default), "arialbd.ttf" (bold)
// and "arialbi.ttf" (bold italic) are understood. Alignments are keypad
// codes: 7 8 9 top left/centre/right, 4 5 6 middle, 1 2 3 bottom; a title
// at 4 or 6 stands at the middle of the left or right side, turned to run
// along it. After makeImage(), getXValue / getYValue turn pixel positions
// back into axis values (x values of a label axis are category indexes, of a
// date axis ChartTime values).
class XYChart
{
public:
    // Marks a missing point of a data set (a gap in a line, no bar).
    static constexpr double NoValue = 1.7e308;

    XYChart(int width, int height, ChartColorValue bgColor = ChartColor::Background,
            ChartColorValue edgeColor = ChartColor::Transparent, int raisedEffect = 0);

    void addTitle(int alignment, const QString &text, const QString &font = QString(), double fontSize = 12,
                  ChartColorValue fontColor = ChartColor::Text, ChartColorValue bgColor = ChartColor::Transparent,
                  ChartColorValue edgeColor = ChartColor::Transparent);
    // bgColor and altBgColor fill the plot area (alternating between grid
    // lines); grid colours draw lines at the major ticks; -1 draws nothing.
    void setPlotArea(int x, int y, int width, int height, ChartColorValue bgColor = ChartColor::Auto,
                     ChartColorValue altBgColor = ChartColor::Auto, ChartColorValue edgeColor = ChartColor::LightGrey,
                     ChartColorValue hGridColor = ChartColor::LightGrey, ChartColorValue vGridColor = ChartColor::Auto);
    ChartLegendBox &addLegend(int x, int y, bool vertical = true, const QString &font = QString(),
                              double fontSize = 10);

    ChartAxis &xAxis() { return m_xAxis; }
    ChartAxis &yAxis() { return m_yAxis; }

    ChartLayer &addBarLayer(const QList<double> &data, ChartColorValue color = ChartColor::Auto,
                            const QString &name = QString(), int depth = 0);
    // dataCombineMethod and depth are accepted for the same calls; lines are
    // always drawn flat and overlaid.
    ChartLayer &addLineLayer(int dataCombineMethod = 0, int depth = 0);

    QImage makeImage();
    // Draws the chart with its top left corner at the painter's origin, as
    // makeImage() does into its picture.
    void paint(QPainter &painter);

    double getXValue(int x) const;
    double getYValue(int y) const;

    int width() const { return m_width; }
    int height() const { return m_height; }
    QRect plotArea() const { return m_plot; }

private:
    struct Title {
        int alignment;
        QString text;
        QString font;
        double fontSize;
        ChartColorValue fontColor;
        ChartColorValue bgColor;
        ChartColorValue edgeColor;
    };

    void prepareAxes();
    void drawPlotBackground(QPainter &painter) const;
    void drawBars(QPainter &painter, const ChartLayer &layer, int &autoIndex) const;
    void drawLines(QPainter &painter, const ChartLayer &layer, int &autoIndex) const;
    void drawTitle(QPainter &painter, const Title &title) const;
    void drawLegend(QPainter &painter) const;
    QPointF toPixel(double x, double y) const;

    int m_width;
    int m_height;
    ChartColorValue m_bgColor;
    ChartColorValue m_edgeColor;
    QList<Title> m_titles;
    QRect m_plot;
    ChartColorValue m_plotBg = ChartColor::Auto;
    ChartColorValue m_plotAltBg = ChartColor::Auto;
    ChartColorValue m_plotEdge = ChartColor::LightGrey;
    ChartColorValue m_hGrid = ChartColor::LightGrey;
    ChartColorValue m_vGrid = ChartColor::Auto;
    std::optional<ChartLegendBox> m_legend;
    ChartAxis m_xAxis;
    ChartAxis m_yAxis;
    std::vector<std::unique_ptr<ChartLayer>> m_layers;
};
