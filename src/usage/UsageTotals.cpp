#include "usage/UsageTotals.h"

#include <QHash>

namespace {

size_t hashOf(QByteArrayView key)
{
    return qHash(key, 0);
}

quint32 tagOf(size_t hash)
{
    return static_cast<quint32>(static_cast<quint64>(hash) >> 32);
}

} // namespace

size_t UsageTotals::slotOf(QByteArrayView key, size_t hash) const
{
    const size_t mask = m_slots.size() - 1;
    const quint32 tag = tagOf(hash);
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const Slot &s = m_slots[slot];
        if (s.entry == 0)
            return slot;
        if (s.tag == tag && QByteArrayView(m_entries[s.entry - 1].key) == key)
            return slot;
    }
}

void UsageTotals::grow()
{
    std::vector<Slot> table(qMax<size_t>(16, m_slots.size() * 2));
    const size_t mask = table.size() - 1;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const std::string &key = m_entries[i].key;
        const size_t hash = hashOf(QByteArrayView(key));
        size_t slot = hash & mask;
        while (table[slot].entry != 0)
            slot = (slot + 1) & mask;
        table[slot] = {static_cast<quint32>(i + 1), tagOf(hash)};
    }
    m_slots = std::move(table);
}

void UsageTotals::add(QByteArrayView key, double seconds)
{
    if ((m_entries.size() + 1) * 2 > m_slots.size())
        grow(); // at most half full, so probes stay short
    const size_t hash = hashOf(key);
    const size_t slot = slotOf(key, hash);
    if (m_slots[slot].entry != 0) {
        m_entries[m_slots[slot].entry - 1].total += seconds;
        return;
    }
    m_entries.push_back({std::string(key.data(), static_cast<size_t>(key.size())), seconds});
    m_slots[slot] = {static_cast<quint32>(m_entries.size()), tagOf(hash)};
}

QString UsageTotals::key(qsizetype i) const
{
    const std::string &key = m_entries[static_cast<size_t>(i)].key;
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

double UsageTotals::totalOf(QByteArrayView key) const
{
    if (m_slots.empty())
        return 0.0;
    const quint32 entry = m_slots[slotOf(key, hashOf(key))].entry;
    return entry == 0 ? 0.0 : m_entries[entry - 1].total;
}
