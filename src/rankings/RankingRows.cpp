#include "rankings/RankingRows.h"

#include <algorithm>

namespace {

QStringList withoutEmpty(QStringList names)
{
    names.removeAll(QString());
    return names;
}

} // namespace

RankingRows::RankingRows(const QByteArray &body, const QStringList &reportedNames)
    : m_body(body)
    , m_reportedNames(withoutEmpty(reportedNames)) // an empty name tags no row
    , m_entries(RankingList::parse(QByteArrayView(body)))
{
}

int RankingRows::rowCount() const
{
    return static_cast<int>(m_entries.size());
}

QString RankingRows::name(int row) const
{
    return QString::fromUtf8(m_entries[static_cast<size_t>(row)].name.in(m_body));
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
        return QString::fromUtf8(m_entries[static_cast<size_t>(row)].url.in(m_body));
    default:
        return QString();
    }
}

// Worked out when the list asks (for the rows it paints), not at the fill.
QVariant RankingRows::rowTag(int row) const
{
    if (m_reportedNames.isEmpty())
        return QVariant();
    return RankingList::isOwnReceiver(name(row), m_reportedNames) ? QVariant(1) : QVariant();
}
