#include "mainwindow/BoundedTextArea.h"

#include "platform/TextUtil.h"

#include <QPlainTextEdit>
#include <QScrollBar>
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

} // namespace

int appendLine(QTextDocument *document, QStringView text)
{
    // The undo history would keep every dropped line.
    if (document->isUndoRedoEnabled())
        document->setUndoRedoEnabled(false);
    QTextCursor end(document);
    end.movePosition(QTextCursor::End);
    end.insertText(TextUtil::shortened(text, keptLineCharacters) + TextUtil::lineEnd());
    const QTextBlock kept = firstKept(*document);
    return kept == document->firstBlock() ? 0 : dropBefore(document, kept);
}

void appendLine(QPlainTextEdit *area, QStringView text)
{
    QScrollBar *bar = area->verticalScrollBar();
    const bool showedEnd = bar->value() == bar->maximum();
    const int droppedLines = appendLine(area->document(), text);
    bar->setValue(showedEnd ? bar->maximum() : bar->value() - droppedLines);
}

} // namespace BoundedTextArea
