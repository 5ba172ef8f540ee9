#pragma once

#include "rankings/SnrClass.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class SnrSocket;
class XYChart;

// The SNR graph: requests a receiver's /snr history through its own socket,
// keeps the samples of the last reply and draws them as six band curves.
// While the pointer is over the plot area, the holding window's title shows
// the date and dB value under it.
class SnrGraphingClass : public QWidget
{
    Q_OBJECT

public:
    explicit SnrGraphingClass(QWidget *parent = nullptr);
    ~SnrGraphingClass() override;

    // The samples of the last reply; sorted by date from the first paint on.
    QList<SnrClass> snrArray;
    SnrSocket *theSocket = nullptr;
    // The window whose title shows the read-out; set by that window.
    QPointer<QWidget> theParent;
    // That window's own title, saved at the first pointer movement.
    QString parentTitle;
    // The chart of the last paint that found samples to draw.
    std::unique_ptr<XYChart> c;

    void Event_Open();
    void Event_Paint(QPainter &g);
    void Event_MouseMove(int x, int y);
    void Event_MouseExit();
    // Replaces snrArray with the samples of a cleaned /snr reply.
    void ProcessSnrContent(const QString &content);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
