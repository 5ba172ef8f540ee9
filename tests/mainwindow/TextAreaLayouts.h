#pragma once

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QWidget>

// What a text area has laid out, for tests that an append lays out only
// what the area shows or changed.
namespace TextAreaLayouts {

// Drops every line's layout, as if none had been laid out yet.
inline void forget(const QTextDocument &document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        block.layout()->clearLayout();
}

// The numbers of the blocks that hold a layout though they lie outside the
// area's view and are older than its `recent` newest lines (those appended
// since the layouts were forgotten, and the one the view showed before).
template <typename Area>
QList<int> outOfView(const Area &area, int recent)
{
    const QTextDocument &document = *area.document();
    const int firstShown = area.cursorForPosition(QPoint(0, 0)).blockNumber();
    const int lastShown = area.cursorForPosition(QPoint(0, area.viewport()->height() - 1)).blockNumber();
    // The last block is the empty one after the newest line's line end.
    const int firstRecent = document.blockCount() - 1 - recent;
    QList<int> found;
    int number = 0;
    for (QTextBlock block = document.begin(); block.isValid() && number < firstRecent; block = block.next()) {
        const bool shown = number >= firstShown && number <= lastShown;
        if (block.layout()->lineCount() > 0 && !shown)
            found.append(number);
        ++number;
    }
    return found;
}

// Where each line's layout is placed: a layout that places every line by
// the height of those above it places them all again when the oldest goes.
inline QList<QPointF> places(const QTextDocument &document)
{
    QList<QPointF> found;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        found.append(block.layout()->position());
    return found;
}

} // namespace TextAreaLayouts
