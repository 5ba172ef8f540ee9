#pragma once

#include <QByteArrayView>
#include <QString>

#include <string>
#include <vector>

// Seconds of use per key (a user address or name, as its bytes in the
// records), in the order the keys were first added. A press of "Generate"
// adds once per record, for up to hundreds of thousands of keys, so lookups
// go through an open-addressing table laid out to touch little memory: a slot
// holds part of the key's hash beside the entry index, and an entry holds a
// short key (any IPv4 address) in place rather than on the heap.
//
// With many keys nearly every lookup misses the cache twice (slot, then
// entry), so once the table outgrows the cache adds are queued with a copy of
// their key and applied in batches: the slots of a whole batch are fetched
// ahead, then its entries, and only then are the adds applied in their order.
// Every reader applies the queue first, so results are never stale.
class UsageTotals
{
public:
    UsageTotals() = default;
    // A new copy holds no queue, so that one declared const never needs to change.
    UsageTotals(const UsageTotals &other);
    UsageTotals(UsageTotals &&other);
    UsageTotals &operator=(const UsageTotals &) = default;
    UsageTotals &operator=(UsageTotals &&) noexcept = default;

    // Forgets every key but keeps the memory they took, so that sums of as
    // many keys again need no new memory.
    void clear();

    // Adds seconds to the key's total; a new key starts at 0, even when 0 is added.
    void add(QByteArrayView key, double seconds);

    qsizetype size() const
    {
        applyPending();
        return static_cast<qsizetype>(m_entries.size());
    }
    // Key i as text (its bytes read as UTF-8).
    QString key(qsizetype i) const;
    double total(qsizetype i) const
    {
        applyPending();
        return m_entries[static_cast<size_t>(i)].total;
    }
    // The total of a key, 0 when it is absent.
    double totalOf(QByteArrayView key) const;

private:
    struct Entry {
        std::string key;
        double total;
        size_t hash; // kept so that growing the table rehashes nothing
    };
    struct Slot {
        quint32 entry = 0; // entry index + 1; 0 is an empty slot
        quint32 tag = 0;   // the high half of the key's hash
    };
    struct Pending {
        size_t hash;
        quint32 keyOffset; // into m_pendingKeys
        quint32 keySize;
        double seconds;
    };

    // The slot holding the key, or the empty slot where it would go.
    size_t slotOf(QByteArrayView key, size_t hash) const;
    void grow();
    void addNow(QByteArrayView key, size_t hash, double seconds);
    void applyPending() const
    {
        if (!m_pending.empty()) // never on a const object: see the constructors
            const_cast<UsageTotals *>(this)->applyPendingNow();
    }
    void applyPendingNow();

    std::vector<Entry> m_entries;
    std::vector<Slot> m_slots;
    std::vector<Pending> m_pending;
    std::string m_pendingKeys;
};
