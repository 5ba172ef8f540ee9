#include "mainwindow/BoundedTextArea.h"

#include "platform/TextUtil.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace BoundedTextArea {

void appendLine(QTextDocument *document, const QString &text)
{
    // The line end opens one more, empty block. Setting it also ends the
    // undo history, which would otherwise keep every dropped line.
    if (document->maximumBlockCount() != keptLines + 1)
        document->setMaximumBlockCount(keptLines + 1);
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text + TextUtil::lineEnd());
    if (document->characterCount() <= keptCharacters)
        return;
    // Whole lines go, the oldest first.
    const QTextBlock keptFrom = document->findBlock(document->characterCount() - keptCharacters);
    cursor.setPosition(0);
    cursor.setPosition(keptFrom.next().isValid() ? keptFrom.next().position() : keptFrom.position(),
                       QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

} // namespace BoundedTextArea
