/*
 * Turns the receiver's JSON label array into rows of text cells for the label list. parse decodes
 * the message bytes, readMarker checks each object's value kinds, tooLong refuses oversized texts,
 * and rowFor lays the fields out in Column order, naming modes and types through nameAt.
 * numberText keeps numbers free of exponents, and compareCells picks the columns that sort as
 * numbers.
 */
#include "dxlabels/DxLabelRows.h"

#include "platform/TextUtil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QUrl>

#include <cmath>
#include <utility>

namespace DxLabelRows {

QStringList modeNames()
{
    // The index is the mode taken from a label's flags, so reordering would rename existing
    // labels; 15 names cover the 16 values four bits hold.
    return {"AM", "AMN", "USB", "LSB", "CW", "CWN", "NBFM", "IQ", "DRM", "USN", "LSN", "SAM", "SAU", "SAL", "SAS"};
}

QStringList typeNames()
{
    return {"Active", "Watch", "Sub Band", "DGPS", "Special", "Interf", "Masked"};
}

QString nameAt(const QStringList &table, qint64 index)
{
    // A mode of 15, or a type of 7 or more, lands here.
    if (index < 0 || index >= table.size())
        return QStringLiteral("???");
    return table.at(static_cast<qsizetype>(index));
}

QStringList headings()
{
    // In the order of the Column enum and of rowFor's cells; its twelve entries match columnCount.
    return {"gid", "freq", "mode", "name", "low", "high", "offset", "type", "timestamp", "tag", "notes", "params"};
}

QString columnWidths()
{
    return QStringLiteral("50,70,70,*,50,50,50,100,70,50,*,70");
}

QString numberText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // 7100.0 gives "7100"; integral values of 1e15 or more take the decimal path below.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    // Nine decimals, then trailing zeros and a bare point are cut: 7100.5 gives "7100.500000000"
    // and then "7100.5".
    QString text = QString::number(value, 'f', 9);
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    // A tiny negative such as -1e-10 rounds to "-0.000000000", which is trimmed to "-0".
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

namespace {

bool readInteger(const QJsonObject &object, const char *key, qint64 &field)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // A missing key keeps the record's default and still counts as read.
    if (value.isUndefined())
        return true;
    if (!value.isDouble())
        return false;
    field = TextUtil::toInteger(value.toDouble());
    return true;
}

bool readText(const QJsonObject &object, const char *key, QString &field)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined())
        return true;
    if (!value.isString())
        return false;
    // The string is percent-decoded, its escapes read as UTF-8 bytes.
    field = QUrl::fromPercentEncoding(value.toString().toUtf8());
    return true;
}

bool holdsUtf8Sequence(QByteArrayView bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Bytes below 0xC2 can start no multi-byte UTF-8 sequence, so only the others are tried.
        if (static_cast<uchar>(bytes[i]) >= 0xC2 && TextUtil::utf8SequenceAt(bytes.sliced(i)) > 0)
            return true;
    }
    return false;
}

std::optional<RefusedLabel> tooLong(const MarkerClass &marker)
{
    const std::pair<const char *, const QString *> texts[] = {
        {"name", &marker.markerText}, {"notes", &marker.markerNotes}, {"params", &marker.params}};
    for (const auto &[field, text] : texts) {
        // Only the first over-long text is reported, checked in the order name, notes, params.
        if (text->size() > maxTextCharacters)
            return RefusedLabel{marker.gid, QLatin1String(field), text->size()};
    }
    return std::nullopt;
}

} // namespace

QString refusedText(const RefusedLabel &label)
{
    return QStringLiteral("Label %1 not listed: %2 characters in its %3, more than %4")
        .arg(label.gid)
        .arg(label.characters)
        .arg(label.field)
        .arg(maxTextCharacters);
}

QString messageText(QByteArrayView bytes, TextEncoding *encoding)
{
    // Stateless, so hasError reflects these bytes alone.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    TextEncoding found = TextEncoding::Utf8;
    if (utf8.hasError()) {
        // A receiver that writes Latin-1 sends no UTF-8 sequence at all; in a
        // UTF-8 message a stray byte costs its own character only.
        if (holdsUtf8Sequence(bytes)) {
            found = TextEncoding::Utf8WithReplacements;
        } else {
            found = TextEncoding::Latin1;
            // "caf" followed by byte E9 holds no sequence and reads as "café"; with a valid C3 A9
            // elsewhere, that lone E9 would become U+FFFD instead.
            text = QString::fromLatin1(bytes);
        }
    }
    if (encoding)
        *encoding = found;
    return text;
}

std::optional<MarkerClass> readMarker(const QJsonValue &element)
{
    if (!element.isObject())
        return std::nullopt;
    const QJsonObject object = element.toObject();
    MarkerClass marker;
    bool ok = readInteger(object, "g", marker.gid);
    const QJsonValue freq = object.value(QLatin1String("f"));
    if (!freq.isUndefined()) {
        // Once ok is false, the && chain below stops reading further keys.
        ok = ok && freq.isDouble();
        marker.freq = freq.toDouble();
    }
    ok = ok && readInteger(object, "lo", marker.low_cut) && readInteger(object, "hi", marker.high_cut)
        && readInteger(object, "o", marker.offset) && readInteger(object, "b", marker.flags)
        && readInteger(object, "ts", marker.timestamp) && readInteger(object, "tg", marker.tag)
        && readText(object, "i", marker.markerText) && readText(object, "n", marker.markerNotes)
        && readText(object, "p", marker.params);
    if (!ok)
        return std::nullopt;
    // flags 35 gives mode 3 (LSB) and type 2 (Sub Band).
    marker.mode = marker.flags & 15;
    marker.type = (marker.flags & 240) / 16;
    return marker;
}

QStringList rowFor(const MarkerClass &marker, const QStringList &modes, const QStringList &types)
{
    QStringList row;
    row << QString::number(marker.gid) << numberText(marker.freq) << nameAt(modes, marker.mode) << marker.markerText
        << QString::number(marker.low_cut) << QString::number(marker.high_cut) << QString::number(marker.offset)
        << nameAt(types, marker.type) << QString::number(marker.timestamp) << QString::number(marker.tag)
        << marker.markerNotes << marker.params;
    return row;
}

ParsedLabels parse(const QString &labelText, const QStringList &modes, const QStringList &types)
{
    ParsedLabels parsed;
    // toLatin1 turns each character back into the byte it stands for.
    const QString text = messageText(labelText.toLatin1(), &parsed.encoding);
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isArray())
        return parsed;
    const QJsonArray array = document.array();
    // count is the whole array's size, so it can exceed rows plus refused when reading stops
    // early.
    parsed.count = array.size();
    for (const QJsonValue &element : array) {
        const std::optional<MarkerClass> marker = readMarker(element);
        // One unreadable element ends the list: later elements, valid or not, get no row.
        if (!marker)
            break;
        if (const std::optional<RefusedLabel> refused = tooLong(*marker))
            parsed.refused.append(*refused);
        else
            parsed.rows.append(rowFor(*marker, modes, types));
    }
    return parsed;
}

std::optional<int> compareCells(int column, const QString &first, const QString &second)
{
    switch (column) {
    case Mode:
    case Name:
    case Type:
    case Notes:
    case Params:
        return std::nullopt;
    default:
        break;
    }
    const double a = TextUtil::toNumber(first);
    // "9" sorts before "10" here, the reverse of a text comparison.
    const double b = TextUtil::toNumber(second);
    if (a < b)
        return -1;
    if (a > b)
        return 1;
    return 0;
}

} // namespace DxLabelRows
