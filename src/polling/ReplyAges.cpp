/*
 * Keeps each slot's last reply time; age() subtracts it from now, and an unknown or silent slot
 * gives nullopt.
 */
#include "polling/ReplyAges.h"

void ReplyAges::noteReply(qint64 slot, Clock::time_point at)
{
    if (isSlot(slot))
        m_lastReply[size_t(slot)] = at;
}

std::optional<ReplyAges::Clock::duration> ReplyAges::age(qint64 slot, Clock::time_point now) const
{
    if (!isSlot(slot) || !m_lastReply[size_t(slot)])
        return std::nullopt;
    return now - *m_lastReply[size_t(slot)];
}
