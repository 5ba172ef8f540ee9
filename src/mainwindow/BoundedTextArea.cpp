#include "mainwindow/BoundedTextArea.h"

#include "platform/TextUtil.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace BoundedTextArea {

void appendLine(QTextDocument *document, QStringView text)
{
    // The line end opens one more, empty block. Setting it also ends the
    // undo history, which would otherwise keep every dropped line.
    if (document->maximumBlockCount() != keptLines + 1)
        document->setMaximumBlockCount(keptLines + 1);
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(TextUtil::shortened(text, keptLineCharacters) + TextUtil::lineEnd());
    if (document->characterCount() <= keptCharacters)
        return;
    // Whole lines go, the oldest first, up to the first that starts within
    // the bound; the newest line, cut as it is, always starts within it.
    const int firstKept = document->characterCount() - keptCharacters;
    QTextBlock keptFrom = document->findBlock(firstKept);
    if (keptFrom.position() < firstKept)
        keptFrom = keptFrom.next();
    cursor.setPosition(0);
    cursor.setPosition(keptFrom.position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

} // namespace BoundedTextArea
