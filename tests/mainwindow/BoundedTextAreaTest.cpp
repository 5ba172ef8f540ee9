#include "mainwindow/BoundedTextArea.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

QStringList linesOf(const QTextDocument &document)
{
    QStringList lines = document.toPlainText().split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// A long line without blanks is laid out in time that grows with the square
// of its length: only its start reaches the document, with a mark.
TEST(BoundedTextArea, ALongLineIsCutWithAMarkBeforeItIsAppended)
{
    for (const qsizetype length : {qsizetype(200'000), qsizetype(BoundedTextArea::keptCharacters) + 1}) {
        QTextDocument document;
        BoundedTextArea::appendLine(&document, QStringLiteral("older line"));
        const QString line(length, u'x');
        BoundedTextArea::appendLine(&document, line);
        const QStringList lines = linesOf(document);
        ASSERT_EQ(lines.size(), 2) << length << ": the newest line and the one before stay";
        EXPECT_EQ(lines.at(0), QStringLiteral("older line"));
        EXPECT_EQ(lines.at(1), QString(8192, u'x') + QStringLiteral("... (%1 characters)").arg(length)) << length;
    }
}

// Lines as long as a line may be, without end: the newest whole lines within
// the character bound stay, the newest always among them.
TEST(BoundedTextArea, KeepsTheNewestWholeLinesWithinTheCharacterBound)
{
    QTextDocument document;
    const qsizetype lineLength = BoundedTextArea::keptLineCharacters;
    const int count = int(2 * BoundedTextArea::keptCharacters / lineLength) + 3;
    const auto line = [&](int i) {
        const QString mark = QStringLiteral("<%1>").arg(i);
        return mark + QString(lineLength - mark.size(), u'x');
    };
    for (int i = 0; i < count; ++i)
        BoundedTextArea::appendLine(&document, line(i));

    EXPECT_LE(document.characterCount(), BoundedTextArea::keptCharacters);
    const QStringList lines = linesOf(document);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.constLast(), line(count - 1)) << "the newest line stays whole";
    const int oldest = count - int(lines.size());
    EXPECT_EQ(lines.constFirst(), line(oldest)) << "whole lines go";
    EXPECT_GT(qsizetype(document.characterCount()) + lineLength + 1, qsizetype(BoundedTextArea::keptCharacters))
        << "no more lines go than the bound asks";
}
