#pragma once

#include "usage/UsageTotals.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

// The Usage tab's sums over tuning records, and the texts of its rows.
namespace UsageTable {

// What one press of "Generate" counts, fixed before a file is read.
struct Query {
    QByteArray filter;  // UTF-8 of the filter text; matched as a substring
    int matchMode = -1; // -1 no filter, 0 filter on the address, 1 on the name
    int keyChoice = 0;  // 0 groups by address (field 5), else by name (field 3)
    double lower = 0;   // time values; a record counts only wholly inside
    double upper = 0;
};

// Adds the duration of every record of the text that lies in range and
// passes the filter to its key's total.
void addRecords(QByteArrayView text, const Query &query, UsageTotals &totals);
// The same for a tuning-record file, read from its end in pieces; false
// (and nothing added) when the file is missing or unreadable. Lines too long
// to be records are passed over and counted in *skippedLines, when given.
bool addFile(const QString &path, const Query &query, UsageTotals &totals, qint64 *skippedLines = nullptr);

// The time value of a typed date (its 00:00:00 UTC; a typed time of day in
// the ISO form is kept), or nothing when the text reads as no date. Besides
// the fixed forms it takes the locale's short and long date; a two-digit
// year there falls in the hundred years ending 20 years after currentYear.
std::optional<double> parseDate(const QString &text, const QLocale &locale, int currentYear);
// The same in the user's locale and this year.
std::optional<double> parseDate(const QString &text);
// The upper bound when no second date is typed: now with the year 4000.
double noUpperLimit(const QDateTime &nowUtc);

// Seconds as a period: "42 seconds", "1.00 minutes", "23.50 hours", "1.04 days".
QString periodText(double seconds);
// Column 1 of a row: the eight-digit total, " seconds    ", the period text.
QString usageCell(double total);

} // namespace UsageTable
