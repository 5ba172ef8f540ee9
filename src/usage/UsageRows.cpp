#include "usage/UsageRows.h"

#include "usage/UsageTable.h"

UsageRows::UsageRows(UsageTotals totals)
    : m_totals(std::move(totals))
{
}

int UsageRows::rowCount() const
{
    return static_cast<int>(m_totals.size());
}

QString UsageRows::cellText(int row, int column) const
{
    switch (column) {
    case 0:
        return m_totals.key(row);
    case 1:
        return UsageTable::usageCell(m_totals.total(row));
    default:
        return QString();
    }
}
