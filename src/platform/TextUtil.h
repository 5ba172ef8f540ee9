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

// The first `shown` characters and how long the text was, for a text from
// outside shown in a label, a message, a list row or a text area: laying out
// a single paragraph costs time in proportion to its length. A surrogate
// pair is never split, so the start may be one character shorter.
QString shortened(QStringView text, qsizetype shown);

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
