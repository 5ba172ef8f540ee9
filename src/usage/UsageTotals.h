#pragma once

#include <QByteArrayView>
#include <QString>

#include <absl/container/flat_hash_map.h>

#include <deque>
#include <span>
#include <string>

// Seconds of use per key (a user address or name, as its bytes in the
// records), in the order the keys were first added.
class UsageTotals
{
public:
    struct Add {
        QByteArrayView key;
        double seconds;
    };

    // Forgets every key but keeps the memory they took, so that sums of as
    // many keys again need no new memory.
    void clear();

    // Adds seconds to the key's total; a new key starts at 0, even when 0 is added.
    void add(QByteArrayView key, double seconds);
    // The adds in their order. With many keys nearly every add misses the
    // cache: the place of a key a few adds ahead is fetched meanwhile.
    void add(std::span<const Add> adds);

    qsizetype size() const { return static_cast<qsizetype>(m_order.size()); }
    // Key i as text (its bytes read as UTF-8).
    QString key(qsizetype i) const;
    double total(qsizetype i) const { return m_totals.find(m_order[static_cast<size_t>(i)])->second; }
    // The total of a key, 0 when it is absent.
    double totalOf(QByteArrayView key) const;

private:
    absl::flat_hash_map<std::string, double> m_totals;
    // The keys of m_totals, first added first. A deque grows without moving
    // what it holds, so a first press with many keys copies none twice.
    std::deque<std::string> m_order;
};
