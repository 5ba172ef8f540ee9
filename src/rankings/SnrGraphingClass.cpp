#include "rankings/SnrGraphingClass.h"

#include "platform/chart/ChartTime.h"
#include "platform/chart/XYChart.h"
#include "rankings/SnrChart.h"
#include "rankings/SnrParser.h"
#include "rankings/SnrReadout.h"
#include "rankings/SnrSocket.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

SnrGraphingClass::SnrGraphingClass(QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    Event_Open();
}

SnrGraphingClass::~SnrGraphingClass() = default;

void SnrGraphingClass::Event_Open()
{
    theSocket = new SnrSocket(this);
    theSocket->parent = this;
}

void SnrGraphingClass::ProcessSnrContent(const QString &content)
{
    snrArray = SnrParser::parse(content);
}

void SnrGraphingClass::Event_Paint(QPainter &g)
{
    if (snrArray.isEmpty())
        return;
    std::unique_ptr<XYChart> chart = SnrChart::build(snrArray, width(), height());
    if (!chart)
        return;
    c = std::move(chart);
    const QImage picture = c->makeImage();
    if (!picture.isNull())
        g.drawImage(0, 0, picture);
}

void SnrGraphingClass::Event_MouseMove(int x, int y)
{
    if (!theParent)
        return;
    if (parentTitle.isEmpty())
        parentTitle = theParent->windowTitle();
    if (!c)
        return;
    if (!SnrReadout::insidePlotArea(x, y, width(), height())) {
        theParent->setWindowTitle(parentTitle);
        return;
    }
    const double xv = c->getXValue(x);
    const double yv = c->getYValue(y);
    // The axis counts the local clock's fields, not seconds: the date and
    // time under the pointer are the fields of its value. Stepping from now
    // by the distance in fields would be an hour off across a clock change.
    const QDateTime pointer = ChartTime::toDateTime(std::floor(xv));
    if (!pointer.isValid())
        return;
    theParent->setWindowTitle(SnrReadout::title(parentTitle, pointer, yv));
}

void SnrGraphingClass::Event_MouseExit()
{
    // Nothing saved yet: leave the title alone rather than blank it.
    if (theParent && !parentTitle.isEmpty())
        theParent->setWindowTitle(parentTitle);
}

void SnrGraphingClass::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    Event_Paint(g);
}

void SnrGraphingClass::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    Event_MouseMove(at.x(), at.y());
}

void SnrGraphingClass::leaveEvent(QEvent *)
{
    Event_MouseExit();
}
