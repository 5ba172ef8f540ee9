#include "usage/UsageTotals.h"

#include <QHash>

namespace {

size_t hashOf(QByteArrayView key)
{
    return qHash(key, 0);
}

} // namespace

size_t UsageTotals::slotOf(QByteArrayView key, size_t hash) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const quint32 index = m_slots[slot];
        if (index == 0)
            return slot;
        const Entry &entry = m_entries[index - 1];
        if (entry.hash == hash && QByteArrayView(entry.key) == key)
            return slot;
    }
}

void UsageTotals::grow()
{
    std::vector<quint32> table(qMax<size_t>(16, m_slots.size() * 2), 0);
    const size_t mask = table.size() - 1;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        size_t slot = m_entries[i].hash & mask;
        while (table[slot] != 0)
            slot = (slot + 1) & mask;
        table[slot] = static_cast<quint32>(i + 1);
    }
    m_slots = std::move(table);
}

void UsageTotals::add(QByteArrayView key, double seconds)
{
    if ((m_entries.size() + 1) * 2 > m_slots.size())
        grow(); // at most half full, so probes stay short
    const size_t hash = hashOf(key);
    const size_t slot = slotOf(key, hash);
    if (m_slots[slot] != 0) {
        m_entries[m_slots[slot] - 1].total += seconds;
        return;
    }
    m_entries.push_back({key.toByteArray(), hash, seconds});
    m_slots[slot] = static_cast<quint32>(m_entries.size());
}

QString UsageTotals::key(qsizetype i) const
{
    return QString::fromUtf8(m_entries[static_cast<size_t>(i)].key);
}

double UsageTotals::totalOf(QByteArrayView key) const
{
    if (m_slots.empty())
        return 0.0;
    const quint32 index = m_slots[slotOf(key, hashOf(key))];
    return index == 0 ? 0.0 : m_entries[index - 1].total;
}
