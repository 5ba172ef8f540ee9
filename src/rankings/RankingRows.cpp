#include "rankings/RankingRows.h"

#include "platform/TextUtil.h"
#include "rankings/WebAddress.h"

namespace {

// A longer address is refused by the actions just as it shows, cut.
constexpr qsizetype shownAddressCharacters = WebAddress::longestAddress;

QStringList withoutEmpty(QStringList names)
{
    names.removeAll(QString());
    return names;
}

quint64 placeOf(RankingList::Span span)
{
    return quint64(span.offset) << 32 | span.size;
}

// A character takes at most four bytes: a text of no more bytes than four
// times what it shows costs no more to read than it shows.
bool cutAtFill(RankingList::Span span, qsizetype shown)
{
    return span.size > 4 * shown;
}

QString shownText(QByteArrayView body, RankingList::Span span, qsizetype shown)
{
    return TextUtil::shortened(QString::fromUtf8(span.in(body)), shown);
}

void keepCut(QHash<quint64, QString> &cut, QByteArrayView body, RankingList::Span span, qsizetype shown)
{
    if (cutAtFill(span, shown) && !cut.contains(placeOf(span)))
        cut.insert(placeOf(span), shownText(body, span, shown));
}

QString textOf(const QHash<quint64, QString> &cut, QByteArrayView body, RankingList::Span span, qsizetype shown)
{
    return cutAtFill(span, shown) ? cut.value(placeOf(span)) : shownText(body, span, shown);
}

} // namespace

RankingRows::RankingRows(const QByteArray &body, const QStringList &reportedNames)
    : m_body(body)
    , m_reportedNames(withoutEmpty(reportedNames)) // an empty name tags no row
    , m_entries(RankingList::parse(QByteArrayView(body)))
{
    for (const RankingList::Entry &entry : m_entries) {
        keepCut(m_cutNames, m_body, entry.name, shownNameCharacters);
        keepCut(m_cutAddresses, m_body, entry.url, shownAddressCharacters);
    }
}

int RankingRows::rowCount() const
{
    return static_cast<int>(m_entries.size());
}

QString RankingRows::name(int row) const
{
    return textOf(m_cutNames, m_body, m_entries[static_cast<size_t>(row)].name, shownNameCharacters);
}

QString RankingRows::cellText(int row, int column) const
{
    switch (column) {
    case 0:
        return QString::number(row + 1);
    case 1:
        return RankingList::snrText(m_entries[static_cast<size_t>(row)].snr);
    case 2:
        return name(row);
    case 3:
        return textOf(m_cutAddresses, m_body, m_entries[static_cast<size_t>(row)].url, shownAddressCharacters);
    default:
        return QString();
    }
}

// Worked out when the list asks (for the rows it paints), not at the fill;
// a name is compared as it shows.
QVariant RankingRows::rowTag(int row) const
{
    if (m_reportedNames.isEmpty())
        return QVariant();
    return RankingList::isOwnReceiver(name(row), m_reportedNames) ? QVariant(1) : QVariant();
}
