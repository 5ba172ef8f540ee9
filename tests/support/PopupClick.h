#pragma once

#include "support/HangBound.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QObject>
#include <QTest>

// Opens a pop-up as the user does, with a click on it, and waits until its
// list is on the screen and has been drawn: what opening it costs is all
// spent by then. False when it never opened.
inline bool openByClick(QComboBox &popup)
{
    QWidget *rows = popup.view()->viewport();
    bool drawn = false;
    struct PaintWatch : QObject
    {
        bool *drawn = nullptr;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                *drawn = true;
            return false;
        }
    } watch;
    watch.drawn = &drawn;
    rows->installEventFilter(&watch);
    QTest::mouseClick(&popup, Qt::LeftButton);
    const bool opened = eventually([&] { return popup.view()->isVisible() && drawn; });
    rows->removeEventFilter(&watch);
    return opened;
}

// Whether the list shows the whole height of the row (its text runs on past
// the list's edge).
inline bool rowIsShown(const QAbstractItemView &list, const QModelIndex &row)
{
    const QRect place = list.visualRect(row);
    const QRect shown = list.viewport()->rect();
    return place.top() >= shown.top() && place.bottom() <= shown.bottom();
}

// Closes an open pop-up as the user does, with Escape; false while it stays open.
inline bool closeByEscape(QComboBox &popup)
{
    QTest::keyClick(popup.view(), Qt::Key_Escape);
    return eventually([&] { return !popup.view()->isVisible(); });
}
