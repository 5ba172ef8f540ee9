#pragma once

#include <QString>
#include <QStringList>

// The Rankings tab's search: the n-th name, in list order, that contains
// the search text, letter case ignored.
namespace RankingSearch {

// The row of match n (counted from 0), or -1 when there are fewer matches.
// The empty text is found in every name, so Prev/Next before any search
// step through the rows one by one.
int matchRow(const QStringList &names, const QString &searchText, qint64 n);

} // namespace RankingSearch
