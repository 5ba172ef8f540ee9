#pragma once

#include <QList>

// The Main tab holds one block per receiver: a header row, its channel rows
// and an empty separator row.
namespace MainTabLayout {

// The header row of a slot's block: the rows of every block before it.
qint64 blockStart(const QList<qint64> &numLines, qint64 slot);

} // namespace MainTabLayout
