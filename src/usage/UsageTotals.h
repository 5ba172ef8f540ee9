#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

// Seconds of use per key (a user address or name, as its bytes in the
// records), in the order the keys were first added. A press of "Generate"
// adds once per record, so lookups go through a small open-addressing table.
class UsageTotals
{
public:
    // Adds seconds to the key's total; a new key starts at 0, even when 0 is added.
    void add(QByteArrayView key, double seconds);

    qsizetype size() const { return static_cast<qsizetype>(m_entries.size()); }
    // Key i as text (its bytes read as UTF-8).
    QString key(qsizetype i) const;
    double total(qsizetype i) const { return m_entries[static_cast<size_t>(i)].total; }
    // The total of a key, 0 when it is absent.
    double totalOf(QByteArrayView key) const;

private:
    struct Entry {
        QByteArray key;
        size_t hash;
        double total;
    };

    // The slot holding the key, or the empty slot where it would go.
    size_t slotOf(QByteArrayView key, size_t hash) const;
    void grow();

    std::vector<Entry> m_entries;
    std::vector<quint32> m_slots; // entry index + 1; 0 is an empty slot
};
