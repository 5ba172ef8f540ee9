/*
 * Writes a report on the Debug text area of the window window1() returns: how many lines and
 * characters it holds, how many lines match pattern, and the last three matches, each cut to 200
 * characters with its full length. Every report line starts with tool.
 */
#include "support/DebugLinesReport.h"

#include "mainwindow/Window1.h"

#include <QPlainTextEdit>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>

namespace DebugLinesReport {

void print(QTextStream &out, const QString &tool, const QRegularExpression &pattern)
{
    constexpr int linesShown = 3;
    constexpr qsizetype charactersShown = 200;
    QStringList matching;
    int count = 0;
    const QTextDocument *debug = window1().TextAreaDebug()->document();
    for (QTextBlock block = debug->begin(); block.isValid(); block = block.next()) {
        const QString line = block.text();
        if (!pattern.match(line).hasMatch())
            continue;
        ++count;
        matching.append(QStringLiteral("  %1 (%2 characters)").arg(line.left(charactersShown)).arg(line.size()));
        // A rolling window of the last linesShown matches: after five matches it holds the third
        // to the fifth.
        if (matching.size() > linesShown)
            matching.removeFirst();
    }
    // Every line ends with a line end, which opens the block after it.
    out << tool << ": Debug area: " << debug->blockCount() - 1 << " lines, " << debug->characterCount()
        << " characters held\n";
    // Unlike the line count above, this blockCount includes the empty block after the last line
    // end: "a\nb\n" has three blocks but two lines.
    out << tool << ": " << count << " Debug lines of " << debug->blockCount() << " match " << pattern.pattern()
        << (count ? ", the last:" : "") << '\n';
    for (const QString &line : std::as_const(matching))
        out << tool << ':' << line << '\n';
    // Flushed so the report is out before the caller goes on.
    out.flush();
}

} // namespace DebugLinesReport
