#include "rankings/RankingRows.h"

#include "platform/TextUtil.h"

namespace {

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
bool cutAtFill(RankingList::Span span)
{
    return span.size > 4 * TextUtil::shownCharacters;
}

QString wholeText(QByteArrayView body, RankingList::Span span)
{
    return QString::fromUtf8(span.in(body));
}

} // namespace

RankingRows::RankingRows(const QByteArray &body, const QStringList &reportedNames)
    : m_body(body)
    , m_reportedNames(withoutEmpty(reportedNames)) // an empty name tags no row
    , m_entries(RankingList::parse(QByteArrayView(body)))
{
    for (const RankingList::Entry &entry : m_entries) {
        for (const RankingList::Span span : {entry.name, entry.url}) {
            if (cutAtFill(span) && !m_cutTexts.contains(placeOf(span)))
                m_cutTexts.insert(placeOf(span), TextUtil::shortened(wholeText(m_body, span)));
        }
    }
}

int RankingRows::rowCount() const
{
    return static_cast<int>(m_entries.size());
}

QString RankingRows::shownOf(RankingList::Span span) const
{
    return cutAtFill(span) ? m_cutTexts.value(placeOf(span)) : TextUtil::shortened(wholeText(m_body, span));
}

QString RankingRows::cellText(int row, int column) const
{
    switch (column) {
    case 0:
        return QString::number(row + 1);
    case 1:
        return RankingList::snrText(entry(row).snr);
    case 2:
        return wholeText(m_body, entry(row).name);
    case 3:
        return wholeText(m_body, entry(row).url);
    default:
        return QString();
    }
}

QString RankingRows::shownText(int row, int column) const
{
    switch (column) {
    case 2:
        return shownOf(entry(row).name);
    case 3:
        return shownOf(entry(row).url);
    default:
        return cellText(row, column);
    }
}

// Worked out when the list asks (for the rows it paints), not at the fill;
// a name is compared as it shows, so a paint never reads a long one whole.
QVariant RankingRows::rowTag(int row) const
{
    if (m_reportedNames.isEmpty())
        return QVariant();
    return RankingList::isOwnReceiver(shownOf(entry(row).name), m_reportedNames) ? QVariant(1) : QVariant();
}
