/*
 * Scans the names in list order, lowercasing both each name and the search text, and returns the
 * row of the n-th containing name.
 */
#include "rankings/RankingSearch.h"

namespace RankingSearch {

int matchRow(const QStringList &names, const QString &searchText, qint64 n)
{
    const QString wanted = searchText.toLower();
    qint64 match = 0;
    for (int row = 0; row < names.size(); ++row) {
        if (!names.at(row).toLower().contains(wanted))
            continue;
        // A negative n never equals match, so it yields -1.
        if (match == n)
            return row;
        ++match;
    }
    return -1;
}

} // namespace RankingSearch
