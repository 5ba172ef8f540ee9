#include "usage/UsageTotals.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace {

size_t hashOf(QByteArrayView key)
{
    return std::hash<std::string_view>()(std::string_view(key.data(), static_cast<size_t>(key.size())));
}

// Enough adds in flight to cover the wait for memory, few enough that the
// queue stays in the first-level cache.
constexpr size_t batchSize = 32;

// Up to this many slots (16,384 keys) the table and its entries stay in the
// cache, where queueing an add costs more than the wait it would hide.
constexpr size_t cachedSlots = size_t(1) << 15;

quint32 tagOf(size_t hash)
{
    return static_cast<quint32>(static_cast<quint64>(hash) >> 32);
}

} // namespace

UsageTotals::UsageTotals(const UsageTotals &other)
    : m_entries(other.m_entries)
    , m_slots(other.m_slots)
    , m_pending(other.m_pending)
    , m_pendingKeys(other.m_pendingKeys)
{
    applyPending();
}

UsageTotals::UsageTotals(UsageTotals &&other)
    : m_entries(std::move(other.m_entries))
    , m_slots(std::move(other.m_slots))
    , m_pending(std::move(other.m_pending))
    , m_pendingKeys(std::move(other.m_pendingKeys))
{
    applyPending();
}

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
    // The new slots are spread over a large table: fetch a few entries ahead.
    constexpr size_t ahead = 16;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (i + ahead < m_entries.size())
            __builtin_prefetch(&table[m_entries[i + ahead].hash & mask], 1);
        const size_t hash = m_entries[i].hash;
        size_t slot = hash & mask;
        while (table[slot].entry != 0)
            slot = (slot + 1) & mask;
        table[slot] = {static_cast<quint32>(i + 1), tagOf(hash)};
    }
    m_slots = std::move(table);
}

void UsageTotals::addNow(QByteArrayView key, size_t hash, double seconds)
{
    const size_t slot = slotOf(key, hash);
    if (m_slots[slot].entry != 0) {
        m_entries[m_slots[slot].entry - 1].total += seconds;
        return;
    }
    m_entries.push_back({std::string(key.data(), static_cast<size_t>(key.size())), seconds, hash});
    m_slots[slot] = {static_cast<quint32>(m_entries.size()), tagOf(hash)};
}

void UsageTotals::clear()
{
    m_entries.clear();
    std::fill(m_slots.begin(), m_slots.end(), Slot());
    m_pending.clear();
    m_pendingKeys.clear();
}

void UsageTotals::add(QByteArrayView key, double seconds)
{
    // Room for every queued key being new, so the table keeps its size (and
    // the fetched slots stay the right ones) until the queue is applied.
    if ((m_entries.size() + m_pending.size() + 1) * 2 > m_slots.size())
        grow(); // at most half full, so probes stay short
    const size_t hash = hashOf(key);
    if (m_slots.size() <= cachedSlots) { // nothing is queued yet: the table only grows
        addNow(key, hash, seconds);
        return;
    }
    __builtin_prefetch(&m_slots[hash & (m_slots.size() - 1)]);
    m_pending.push_back({hash, static_cast<quint32>(m_pendingKeys.size()), static_cast<quint32>(key.size()), seconds});
    m_pendingKeys.append(key.data(), static_cast<size_t>(key.size()));
    if (m_pending.size() == batchSize)
        applyPendingNow();
}

void UsageTotals::applyPendingNow()
{
    const size_t mask = m_slots.size() - 1;
    for (const Pending &p : m_pending) {
        const quint32 tag = tagOf(p.hash);
        for (size_t slot = p.hash & mask;; slot = (slot + 1) & mask) {
            const Slot &s = m_slots[slot];
            if (s.entry == 0)
                break;
            if (s.tag == tag) {
                const Entry *entry = &m_entries[s.entry - 1];
                __builtin_prefetch(entry);
                __builtin_prefetch(reinterpret_cast<const char *>(entry + 1) - 1);
                break;
            }
        }
    }
    for (const Pending &p : m_pending)
        addNow(QByteArrayView(m_pendingKeys.data() + p.keyOffset, p.keySize), p.hash, p.seconds);
    m_pending.clear();
    m_pendingKeys.clear();
}

QString UsageTotals::key(qsizetype i) const
{
    applyPending();
    const std::string &key = m_entries[static_cast<size_t>(i)].key;
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

double UsageTotals::totalOf(QByteArrayView key) const
{
    applyPending();
    if (m_slots.empty())
        return 0.0;
    const quint32 entry = m_slots[slotOf(key, hashOf(key))].entry;
    return entry == 0 ? 0.0 : m_entries[entry - 1].total;
}
