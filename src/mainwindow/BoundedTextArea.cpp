#include "mainwindow/BoundedTextArea.h"

#include "platform/TextUtil.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace BoundedTextArea {

namespace {

// The oldest block that stays: whole lines go, the oldest first, until both
// bounds hold. The newest line, cut as it is, always starts within both.
QTextBlock firstKept(const QTextDocument &document)
{
    // Every line ends with a line end, which opens one more, empty block.
    const int linesOver = document.blockCount() - 1 - keptLines;
    QTextBlock kept = linesOver > 0 ? document.findBlockByNumber(linesOver) : document.firstBlock();
    const int firstKeptCharacter = document.characterCount() - keptCharacters;
    if (kept.position() < firstKeptCharacter) {
        kept = document.findBlock(firstKeptCharacter);
        if (kept.position() < firstKeptCharacter)
            kept = kept.next();
    }
    return kept;
}

// Drops the blocks before the kept one in one change; returns the lines of
// the view they took.
int dropBefore(QTextDocument *document, const QTextBlock &kept)
{
    int lines = 0;
    for (QTextBlock block = document->firstBlock(); block != kept; block = block.next())
        lines += block.lineCount();
    QTextCursor front(document);
    // Inside an edit block a moved cursor leaves its place across the line
    // for later instead of laying out the line it lands on: the oldest kept
    // one, which the view may well not show.
    front.beginEditBlock();
    front.setPosition(kept.position(), QTextCursor::KeepAnchor);
    front.removeSelectedText();
    front.endEditBlock();
    return lines;
}

// Whether the line takes the document past a bound, so that the oldest
// lines go after it, whatever it holds: it opens at least one more block,
// and each of its characters but the carriage return of a "\r\n" becomes
// one of the document's.
bool overABoundOnceAppended(const QTextDocument &document, const QString &line)
{
    if (document.blockCount() - 1 >= keptLines)
        return true;
    const qsizetype room = keptCharacters - document.characterCount();
    if (line.size() <= room)
        return false;
    return line.size() - (line.contains(u'\r') ? line.count(u'\r') : 0) > room;
}

// The line, then the drop of the oldest lines past a bound. An area showing
// the document hears of the two through its layout (`areaLayout`, or null);
// when a drop follows, it hears of the line only with the drop, which tells
// it the document's new size and has it draw its whole view again. Told of
// each, a full area would set its scroll bar's range twice a line, one up
// and one down, and place its scroll bars again after each change, shown or
// hidden, where an area that is not full yet does so once.
int appendAndDrop(QTextDocument *document, const QString &line, QObject *areaLayout)
{
    // The undo history would keep every dropped line.
    if (document->isUndoRedoEnabled())
        document->setUndoRedoEnabled(false);
    {
        const QSignalBlocker quiet(areaLayout && overABoundOnceAppended(*document, line) ? areaLayout : nullptr);
        // Placed at the end directly: a cursor moved there from the start
        // first lays out the line it starts on, the oldest, which in a full
        // area has just lost its layout with the line dropped before it and
        // is the next to go. Inside an edit block the cursor lays out no line
        // at all to learn its place across it.
        QTextCursor end(document);
        end.beginEditBlock();
        end.setPosition(document->characterCount() - 1);
        end.insertText(line);
        end.endEditBlock();
    }
    const QTextBlock kept = firstKept(*document);
    return kept == document->firstBlock() ? 0 : dropBefore(document, kept);
}

// The text as the area holds it: cut, with a mark, and ended.
QString cut(QStringView text)
{
    return TextUtil::shortened(text, keptLineCharacters) + TextUtil::lineEnd();
}

} // namespace

int appendLine(QTextDocument *document, QStringView text)
{
    return appendAndDrop(document, cut(text), nullptr);
}

void appendLine(QPlainTextEdit *area, QStringView text)
{
    QScrollBar *bar = area->verticalScrollBar();
    const bool showedEnd = bar->value() == bar->maximum();
    QTextDocument *document = area->document();
    const int droppedLines = appendAndDrop(document, cut(text), document->documentLayout());
    bar->setValue(showedEnd ? bar->maximum() : bar->value() - droppedLines);
}

} // namespace BoundedTextArea
