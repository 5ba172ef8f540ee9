/*
 * Each earlier slot adds its channel rows plus a header and a separator: counts {3, 5} put slot 2
 * at 5 + 7 = 12.
 */
#include "polling/MainTabLayout.h"

namespace MainTabLayout {

qint64 blockStart(const QList<qint64> &numLines, qint64 slot)
{
    qint64 start = 0;
    for (qint64 i = 0; i < slot && i < numLines.size(); ++i)
        start += numLines[i] + 2;
    return start;
}

} // namespace MainTabLayout
