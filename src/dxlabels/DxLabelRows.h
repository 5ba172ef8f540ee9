#pragma once

#include "dxlabels/MarkerClass.h"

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

struct ParsedLabels {
    // The number of array elements; nothing when the text is no JSON array.
    std::optional<qsizetype> count;
    // One row per element, up to the first element that cannot be read.
    QList<QStringList> rows;
};

// The label text holds the message's bytes, one per character.
ParsedLabels parse(const QString &labelText, const QStringList &modes, const QStringList &types);

// Numeric columns compare as numbers (-1, 0, 1); text columns give nothing,
// so the list compares them as text itself.
std::optional<int> compareCells(int column, const QString &first, const QString &second);

} // namespace DxLabelRows
