#pragma once

#include "mainwindow/ListBoxRows.h"
#include "usage/UsageTotals.h"

// The Usage table's rows: the sums themselves, one key and its seconds per
// row, in the sums' order. A row's texts are made when the list reads them.
class UsageRows : public ListBoxRows
{
public:
    explicit UsageRows(UsageTotals totals);

    int rowCount() const override;
    // Column 0 the key, column 1 the eight-digit total and its period.
    QString cellText(int row, int column) const override;

    // The sums, taken out; the rows are empty afterwards.
    UsageTotals takeTotals();

private:
    UsageTotals m_totals;
};
