#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The one set of text rules that the whole program shares.
namespace TextUtil {

// The decimal number the text begins with (leading blanks, a sign, digits,
// a fraction and an exponent), 0 when it begins with none.
double toNumber(QStringView text);
double toNumber(QByteArrayView text);

// A number stored into an integer field: truncated toward zero and clamped
// to the 64-bit range (NaN gives 0).
qint64 toInteger(double value);
qint64 toInteger(QStringView text);

// The one equality of texts: exact, letter case counts.
bool equals(QStringView a, QStringView b);

// The one bound of a text drawn on one line: a list cell, a label, a
// pop-up item, a window title, a message. Laying out a line costs time in
// proportion to its length, and a receiver's name or address is a few dozen
// characters; a longer text shows its start and how long it was.
inline constexpr qsizetype shownCharacters = 1024;

// The first `count` characters of the text, never half of a surrogate pair:
// a character of two UTF-16 units is kept whole or not at all, so the start
// may be one character shorter.
QStringView leading(QStringView text, qsizetype count);

// The text as it is drawn: whole up to `shown` characters, else its
// leading() characters and how long it was ("... (N characters)").
QString shortened(QStringView text, qsizetype shown = shownCharacters);
// The same for a held text: one short enough is handed back shared, not
// copied, as a list's cells are on every paint.
QString shortened(const QString &text, qsizetype shown = shownCharacters);

// The length of the well-formed UTF-8 sequence of two or more bytes that
// starts the bytes, 0 when they start with none (an ASCII byte, a stray
// continuation byte, an overlong form, a surrogate, a cut-off sequence).
qsizetype utf8SequenceAt(QByteArrayView bytes);

// The one line end: ends every line written to a file or the Debug tab.
QString lineEnd();
inline constexpr char lineEndChar = '\n';

// The text with every control character below 32 (TAB, CR, LF, ...) turned
// into one blank: a value from outside can then neither split a line nor
// add fields to a record. Everything else is kept.
QString singleLine(QString text);

} // namespace TextUtil
