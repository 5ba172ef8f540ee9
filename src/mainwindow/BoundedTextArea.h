#pragma once

#include <QString>
#include <QStringView>

class QPlainTextEdit;
class QTextDocument;

// The program's append-only text areas (the Debug tab, the DX-label
// editor's message areas) keep their newest lines within three bounds, so
// that a peer that talks for months, or sends long texts without end, leaves
// memory level and every append costs time in proportion to what it shows.
namespace BoundedTextArea {

// A session's real lines are a few per change of a receiver or label.
inline constexpr int keptLines = 20000;
// The longest real Debug line is a few kilobytes (a channel's change carries
// five texts kept to 1,024 characters each); a longer line, such as an editor
// message that carries a receiver's whole label list, is cut, with a mark,
// before it is laid out: laying out a line without blanks costs time in the
// square of its length.
inline constexpr qsizetype keptLineCharacters = 8192;
// 20,000 lines of the longest kind would still hold hundreds of megabytes;
// the newest whole lines within this many characters are kept.
inline constexpr int keptCharacters = 2'000'000;
// So the newest line, cut and marked, is never what the bound drops.
static_assert(2 * keptLineCharacters < keptCharacters);

// Appends the text, cut to keptLineCharacters, and one line end at the end
// of the document, then drops the oldest whole lines beyond either bound.
// The newest line always stays. Returns how many lines of a plain-text
// view the dropped ones took.
int appendLine(QTextDocument *document, QStringView text);

// The same for an area: a view that showed the end shows the new end, any
// other keeps showing the lines it showed while older ones go. The area's
// plain-text layout then lays out only the lines it shows, none while it is
// hidden, so an append to a full area, shown or hidden, costs about what one
// to an empty area costs.
void appendLine(QPlainTextEdit *area, QStringView text);

} // namespace BoundedTextArea
