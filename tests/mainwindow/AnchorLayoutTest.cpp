/*
 * Checks AnchorLayout, which places widgets by the edges locked to a reference sized against a
 * design size. One test traces anchoredRect case by case; the other shows that an axis moved by
 * other code keeps its place while the locked axis still follows.
 */
#include "mainwindow/AnchorLayout.h"

#include <QWidget>

#include <gtest/gtest.h>

TEST(AnchorLayout, LockedEdgesFollowTheReference)
{
    const QSize design(866, 600);
    const QSize grown(966, 650);
    // Growing by 100 wide and 50 high moves a locked right edge 100 and a locked bottom 50: all
    // four edges give 180 by 70, and right bottom moves to 140, 108.
    const QRect rect(40, 58, 80, 20);
    struct Case {
        const char *name;
        Qt::Edges locks;
        QRect expected;
    };
    const Case cases[] = {
        {"left top", Qt::LeftEdge | Qt::TopEdge, rect},
        {"all four", Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge, {40, 58, 180, 70}},
        {"left top right", Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge, {40, 58, 180, 20}},
        {"right bottom", Qt::RightEdge | Qt::BottomEdge, {140, 108, 80, 20}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AnchorLayout::anchoredRect(rect, c.locks, design, grown), c.expected) << c.name;
}

TEST(AnchorLayout, AnAxisMovedByOtherCodeStaysWithItForGood)
{
    QWidget reference;
    reference.resize(866, 600);
    auto *layout = new AnchorLayout(&reference, &reference, QSize(866, 600));
    auto *canvas = new QWidget(&reference);
    layout->addWidget(canvas, QRect(40, 208, 786, 100), Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge);
    layout->setGeometry(reference.rect());
    EXPECT_EQ(canvas->geometry(), QRect(40, 208, 786, 100));

    canvas->setGeometry(40, 400, 786, 200); // placed below other charts, twice as high
    for (int width : {900, 1000, 950}) {
        reference.resize(width, 700);
        layout->setGeometry(reference.rect());
        // Left and right keep their design margins of 40 and 80, so width 900 gives 820; the
        // vertical place set above stays.
        EXPECT_EQ(canvas->geometry(), QRect(40, 400, width - 80, 200)) << width;
    }
}
