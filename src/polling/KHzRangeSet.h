#pragma once

#include "polling/KHzRange.h"

#include <QList>

// Whether any of many ranges holds a frequency, answered in log time: the
// ranges are kept sorted and merged where they touch or overlap. The answer
// is the same as asking each range in turn.
class KHzRangeSet
{
public:
    KHzRangeSet() = default;
    explicit KHzRangeSet(QList<KHzRange> ranges);

    bool contains(double kHz) const;
    bool isEmpty() const { return m_ranges.isEmpty(); }

private:
    QList<KHzRange> m_ranges; // disjoint, ascending
};
