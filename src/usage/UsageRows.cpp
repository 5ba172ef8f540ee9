/*
 * Serves the table's rows straight from a UsageTotals it owns, making a cell's text only when
 * asked; takeTotals moves the totals out and leaves an empty set.
 */
#include "usage/UsageRows.h"

#include "usage/UsageTable.h"

#include <utility>

UsageRows::UsageRows(UsageTotals totals)
    : m_totals(std::move(totals))
{
}

UsageTotals UsageRows::takeTotals()
{
    return std::exchange(m_totals, UsageTotals());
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
