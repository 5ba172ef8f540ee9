/*
 * Builds the bar chart image: render copies the first binCount bins (missing ones as 0) and finds
 * their largest value. It then gives XYChart the data, the bin labels from xLabels and the y step
 * from labelStep. noDataPicture paints its picture with QPainter instead.
 */
#include "usage/BarChart.h"

#include "platform/TextUtil.h"
#include "platform/chart/XYChart.h"

#include <QFont>
#include <QPainter>

namespace BarChart {

QStringList xLabels(const QDateTime &start, qint64 binCount, qint64 timeScale)
{
    QStringList labels;
    if (timeScale < 1 || timeScale > 3)
        return labels;
    const QDateTime utc = start.toUTC();
    QDate day = utc.date();
    const int hour = utc.time().hour();
    labels.reserve(binCount);
    for (qint64 j = 0; j < binCount; ++j) {
        QString label;
        if (timeScale == 1 && j % 6 == 0) {
            // For up to 144 bins, j / 6 is at most 23, so one fold of 24 keeps h in 0 to 23; e.g.
            // hour 14 at bin 60 gives 24, folded to 0.
            qint64 h = hour + j / 6;
            if (h > 23)
                h -= 24;
            label = QString::number(h);
        } else if ((timeScale == 2 && j % 24 == 0) || timeScale == 3) {
            label = QString::number(day.day());
            day = day.addDays(1);
        }
        labels.append(label);
    }
    return labels;
}

// A max of 5 to 16 gives 2, 17 to 32 gives 4 and 33 to 64 gives 8; any other max gives 0, and
// render then sets no step.
int labelStep(qint64 max)
{
    if (max >= 5 && max <= 8)
        return 2;
    if (max >= 9 && max <= 16)
        return 2;
    if (max >= 17 && max <= 32)
        return 4;
    if (max >= 33 && max <= 64)
        return 8;
    return 0;
}

QImage render(QSize size, const QDateTime &start, const QList<double> &bins, qint64 binCount, qint64 timeScale,
              const QString &title)
{
    const int w = size.width();
    const int h = size.height();
    XYChart chart(w, h, ChartColor::Background, ChartColor::Transparent, 0);
    chart.addTitle(6, title, QString(), 12, ChartColor::Text, ChartColor::Transparent, ChartColor::Transparent);
    chart.setPlotArea(30, 10, w - 60, h - 30, ChartColor::Auto, ChartColor::Auto, 0xC0C0C0, 0xC0C0C0,
                      ChartColor::Auto);
    QList<double> data;
    data.reserve(qMax<qint64>(binCount, 0));
    qint64 max = 0;
    for (qint64 i = 0; i < binCount; ++i) {
        const double value = bins.value(i, 0.0);
        data.append(value);
        // Example: bins 2, 7, 3 give max 7, so labelStep returns 2.
        if (value > static_cast<double>(max))
            max = TextUtil::toInteger(value);
    }
    chart.xAxis().setLabels(xLabels(start, binCount, timeScale));
    chart.yAxis().setTitle(QStringLiteral("Users"), QString(), 8, ChartColor::Text);
    chart.yAxis().setLinearScale(0, static_cast<double>(max), 1, 0);
    if (const int step = labelStep(max); step > 0)
        chart.yAxis().setLabelStep(step, 0, 0, -2147483647);
    chart.addBarLayer(data, ChartColor::Auto, QString(), 0);
    return chart.makeImage();
}

QImage noDataPicture(QSize size)
{
    // expandedTo keeps each side at least 1 pixel, so an empty size still gives a non-null
    // picture.
    QImage picture(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    QFont font;
    font.setPixelSize(24);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(10, 20), QStringLiteral("No Data")); // 20 is the baseline
    return picture;
}

} // namespace BarChart
