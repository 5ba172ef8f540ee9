#pragma once

#include <QString>

class QTextDocument;

// The program's append-only text areas (the Debug tab, the DX-label
// editor's message areas) keep their newest lines within two bounds, so that
// a peer that talks for months, or sends long texts without end, leaves
// memory level.
namespace BoundedTextArea {

// A session's real lines are a few per change of a receiver or label.
inline constexpr int keptLines = 20000;
// The longest real line is a few kilobytes (a channel's texts, each kept to
// 1,024 characters; an editor message shown to 4,096), so 20,000 of them
// could still hold hundreds of megabytes; the newest characters kept.
inline constexpr int keptCharacters = 2'000'000;

// Appends the text and one line end at the end of the document, then drops
// the oldest whole lines beyond either bound.
void appendLine(QTextDocument *document, const QString &text);

} // namespace BoundedTextArea
