/*
 * Keeps one image, thePicture, that paintEvent draws. DrawGraph replaces it with a chart rendered
 * at the widget's size, SetNoData replaces it with the no-data picture, and a mouse press copies
 * it to the clipboard. GetBinnedUsageData fills bins from a file for a later DrawGraph call.
 */
#include "usage/BarGraphClass.h"

#include "platform/TextUtil.h"
#include "platform/TimeValue.h"
#include "usage/BarChart.h"
#include "usage/UsageBinning.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

BarGraphClass::BarGraphClass(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAccessibleDescription(tr("Bar chart of busy channels; click to copy the picture"));
}

void BarGraphClass::DrawGraph(const QDateTime &start, const QList<double> &bins, qint64 binCount, qint64,
                              qint64 timeScale, const QString &title)
{
    if (!start.isValid())
        return;
    // The title is a receiver's address from the settings.
    const QString shownTitle = TextUtil::shortened(title);
    const QImage chart = BarChart::render(size(), start, bins, binCount, timeScale, shownTitle);
    // A null render keeps the previous picture, though the accessible name still changes and a
    // repaint is still requested.
    if (!chart.isNull())
        thePicture = chart;
    setAccessibleName(shownTitle);
    update();
}

void BarGraphClass::GetBinnedUsageData(const QDateTime &start, const QString &file, QList<double> &bins,
                                       qint64 binCount, qint64 binSeconds, qint64 *skippedLines)
{
    // Cleared first so the caller reads 0 even when the start is invalid and no file is read.
    if (skippedLines)
        *skippedLines = 0;
    if (!start.isValid())
        return;
    if (std::optional<QList<double>> counted =
            UsageBinning::binFile(file, TimeValue::fromDateTime(start), binCount, binSeconds, skippedLines))
        bins = std::move(*counted);
}

void BarGraphClass::SetNoData()
{
    thePicture = BarChart::noDataPicture(size());
}

void BarGraphClass::paintEvent(QPaintEvent *)
{
    if (thePicture.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), thePicture);
}

void BarGraphClass::mousePressEvent(QMouseEvent *event)
{
    if (!thePicture.isNull())
        QGuiApplication::clipboard()->setImage(thePicture);
    // Ignored so that the press also goes on to the parent widget after the copy.
    event->ignore();
}
