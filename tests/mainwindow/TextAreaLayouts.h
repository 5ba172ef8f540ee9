#pragma once

#include <QList>
#include <QPlainTextDocumentLayout>
#include <QPoint>
#include <QPointF>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QWidget>

#include <utility>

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

// The text of each line the area's view shows, wholly or in part.
template <typename Area>
QStringList shownLines(const Area &area)
{
    const int firstShown = area.cursorForPosition(QPoint(0, 0)).blockNumber();
    const int lastShown = area.cursorForPosition(QPoint(0, area.viewport()->height() - 1)).blockNumber();
    QStringList lines;
    for (QTextBlock block = area.document()->findBlockByNumber(firstShown);
         block.isValid() && block.blockNumber() <= lastShown; block = block.next())
        lines.append(block.text());
    return lines;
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

// A plain-text area's layout that writes down each line it is asked to lay
// out, by its text: a line laid out and then dropped leaves no trace in the
// document. Cursors and the view ask for a line's layout through its
// bounding rectangle.
class Recorder : public QPlainTextDocumentLayout
{
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

    QRectF blockBoundingRect(const QTextBlock &block) const override
    {
        if (block.isValid() && block.layout()->lineCount() == 0)
            laidOut.append(block.text());
        return QPlainTextDocumentLayout::blockBoundingRect(block);
    }

    // The lines laid out since the last call, the empty ones left out.
    QStringList take()
    {
        QStringList lines;
        for (const QString &line : std::as_const(laidOut)) {
            if (!line.isEmpty())
                lines.append(line);
        }
        laidOut.clear();
        return lines;
    }

private:
    mutable QStringList laidOut;
};

// Gives the area a document whose layout is a recorder, and returns it.
template <typename Area>
Recorder *record(Area &area)
{
    auto *document = new QTextDocument(&area);
    auto *recorder = new Recorder(document);
    document->setDocumentLayout(recorder);
    area.setDocument(document);
    return recorder;
}

} // namespace TextAreaLayouts
