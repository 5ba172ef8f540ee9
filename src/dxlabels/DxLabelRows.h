#pragma once

#include "dxlabels/MarkerClass.h"

#include <QByteArrayView>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Turning the receiver's label array into the label list's rows, and the
// rules the list sorts them by.
namespace DxLabelRows {

// The mode and type names; a table index is a pop-up row.
QStringList modeNames();
QStringList typeNames();

// The name at an index, "???" when the table has none.
QString nameAt(const QStringList &table, qint64 index);

// The list's headings and column widths.
QStringList headings();
QString columnWidths();
inline constexpr int columnCount = 12;
enum Column { Gid, Freq, Mode, Name, Low, High, Offset, Type, Timestamp, Tag, Notes, Params };

// A number as plain decimal text, never with an exponent.
QString numberText(double value);

// One label object read into a record; nothing when a value has the wrong kind.
std::optional<MarkerClass> readMarker(const QJsonValue &element);

// The row cells of one label, named by the given tables.
QStringList rowFor(const MarkerClass &marker, const QStringList &modes, const QStringList &types);

enum class TextEncoding {
    Utf8,
    // UTF-8 with bytes that fit no sequence, each read as U+FFFD.
    Utf8WithReplacements,
    // Bytes above 127 with no UTF-8 sequence among them, read as Latin-1.
    Latin1,
};

// The text of a message's bytes: UTF-8, in which a byte that fits no
// sequence costs only its own character, or Latin-1 when no UTF-8 sequence
// is among them at all. Tells the encoding read when asked.
QString messageText(QByteArrayView bytes, TextEncoding *encoding = nullptr);

// A label's name, notes or parameters is a few words a person typed; the
// editor's list holds the whole of each and draws it cut to the shown bound
// (TextUtil::shortened), its edit field holds it whole, and a change sends
// the name and notes back whole. A label with a longer text is not listed:
// an edit field cuts its text at 32,767 characters, and a change to any
// other of the label's fields would then send the cut text. Kept well below
// that limit, as no typed label comes near it.
inline constexpr qsizetype maxTextCharacters = 4096;

// A label left out of the rows, and why.
struct RefusedLabel {
    qint64 gid = 0;
    QString field;
    qsizetype characters = 0;
};

// The event-log row that says so.
QString refusedText(const RefusedLabel &label);

struct ParsedLabels {
    // The number of array elements; nothing when the text is no JSON array.
    std::optional<qsizetype> count;
    // One row per element, up to the first element that cannot be read;
    // refused labels have none.
    QList<QStringList> rows;
    QList<RefusedLabel> refused;
    TextEncoding encoding = TextEncoding::Utf8;
};

// The label text holds the message's bytes, one per character.
ParsedLabels parse(const QString &labelText, const QStringList &modes, const QStringList &types);

// Numeric columns compare as numbers (-1, 0, 1); text columns give nothing,
// so the list compares them as text itself.
std::optional<int> compareCells(int column, const QString &first, const QString &second);

} // namespace DxLabelRows
