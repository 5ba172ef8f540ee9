/*
 * Builds the text commands for label requests, changes, additions and deletions, and the lines of
 * the export file. Modify and add share one command layout through changeCommand: add rewrites its
 * numbers with numberText first, while modify sends the fields as typed.
 */
#include "dxlabels/DxLabelCommands.h"

#include "dxlabels/DxLabelRows.h"
#include "platform/TextUtil.h"

#include <QUrl>

namespace DxLabelCommands {

namespace {

bool frequencyAccepted(const QString &freq)
{
    const double value = TextUtil::toNumber(freq);
    // Zero and negative values are refused; 30000 itself passes.
    return value > 0 && value <= 30000;
}

QString numberOf(const QString &text)
{
    return DxLabelRows::numberText(TextUtil::toNumber(text));
}

QString changeCommand(const QString &gid, const QString &freq, const QString &low, const QString &high,
                      const QString &offset, const LabelFields &fields)
{
    // Mode in the low four bits, type above them: mode row 2 and type row 1 give 18, the split
    // that readMarker undoes.
    const int packed = fields.modeRow + 16 * fields.typeRow;
    return QStringLiteral("SET DX_UPD g=") + gid + " f=" + freq + " lo=" + low + " hi=" + high + " o=" + offset
        + " m=" + QString::number(packed) + " i=" + encodedValue(fields.name) + " n=" + encodedValue(fields.notes)
        + " p=" + encodedValue(QString());
}

} // namespace

QString labelRequest(qint64 rangeLow, qint64 rangeHigh)
{
    return QStringLiteral("SET MARKER min=%1 max=%2 zoom=14 width=2000000000").arg(rangeLow).arg(rangeHigh);
}

std::optional<QString> modifyCommand(const LabelFields &fields)
{
    if (fields.gid.isEmpty() || !frequencyAccepted(fields.freq) || fields.name.isEmpty())
        return std::nullopt;
    return changeCommand(fields.gid, fields.freq, fields.low, fields.high, fields.offset, fields);
}

std::optional<QString> addCommand(const LabelFields &fields)
{
    if (!frequencyAccepted(fields.freq) || fields.name.isEmpty())
        return std::nullopt;
    // A new label goes out with g=-1 and every numeric field rewritten, so "7100.50" is sent as
    // "7100.5".
    return changeCommand(QStringLiteral("-1"), numberOf(fields.freq), numberOf(fields.low), numberOf(fields.high),
                         numberOf(fields.offset), fields);
}

std::optional<QString> deleteCommand(const QString &gid)
{
    if (gid.isEmpty())
        return std::nullopt;
    // Only the id and f=-1 are sent.
    return QStringLiteral("SET DX_UPD g=") + gid + " f=-1";
}

QString encodedValue(const QString &text)
{
    // Unreserved characters stay as they are and the rest become %XX of their UTF-8 bytes, so "a
    // b" gives "a%20bx".
    return QString::fromLatin1(QUrl::toPercentEncoding(text)) + QLatin1Char('x');
}

QString removeSemicolon(const QString &text)
{
    QString out = text;
    return out.remove(QLatin1Char(';'));
}

QString exportLine(const QStringList &row)
{
    // A CR or LF from the receiver would split the label over lines.
    const auto field = [&row](int column) { return TextUtil::singleLine(removeSemicolon(row.value(column))); };
    QStringList fields;
    // Gid through Type are columns 0 to 7; Timestamp, Tag and Params are left out, and Notes comes
    // last. A row shorter than a column gives an empty cell through QStringList::value.
    for (int column = DxLabelRows::Gid; column <= DxLabelRows::Type; ++column)
        fields << field(column);
    fields << field(DxLabelRows::Notes);
    return fields.join(QLatin1Char(';'));
}

} // namespace DxLabelCommands
