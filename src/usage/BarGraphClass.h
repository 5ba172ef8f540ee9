#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

// A bar-chart view of the Graphs tab. It paints the picture it holds (a
// chart, "No Data", or the window's white picture) at its own size from the
// top left corner, and a click copies that picture to the clipboard.
class BarGraphClass : public QWidget
{
    Q_OBJECT

public:
    explicit BarGraphClass(QWidget *parent = nullptr);

    // The picture painted; a null image is none.
    QImage thePicture;

    // Draws the chart of the bins at the view's present size and repaints;
    // does nothing without a start.
    void DrawGraph(const QDateTime &start, const QList<double> &bins, qint64 binCount, qint64 binSeconds,
                   qint64 timeScale, const QString &title);
    // Fills the empty bins with binCount entries from the tuning-record
    // file; leaves them empty when there is no start or no such file.
    // *skippedLines, when given, gets the count of the file's lines passed
    // over as too long to be records.
    void GetBinnedUsageData(const QDateTime &start, const QString &file, QList<double> &bins, qint64 binCount,
                            qint64 binSeconds, qint64 *skippedLines = nullptr);
    // Gives the view its "No Data" picture, shown at the next paint.
    void SetNoData();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};
