#include "polling/KHzRangeSet.h"

#include <algorithm>

KHzRangeSet::KHzRangeSet(QList<KHzRange> ranges)
{
    // A reversed range, or one with an end that is no number, holds nothing.
    ranges.removeIf([](const KHzRange &range) { return !(range.low <= range.high); });
    std::sort(ranges.begin(), ranges.end(),
              [](const KHzRange &a, const KHzRange &b) { return a.low < b.low; });
    for (const KHzRange &range : std::as_const(ranges)) {
        if (!m_ranges.isEmpty() && range.low <= m_ranges.last().high)
            m_ranges.last().high = std::max(m_ranges.last().high, range.high);
        else
            m_ranges.append(range);
    }
}

bool KHzRangeSet::contains(double kHz) const
{
    // The last range starting at or below kHz is the only one that can hold it.
    const auto after = std::upper_bound(m_ranges.cbegin(), m_ranges.cend(), kHz,
                                        [](double value, const KHzRange &range) { return value < range.low; });
    return after != m_ranges.cbegin() && std::prev(after)->contains(kHz);
}
