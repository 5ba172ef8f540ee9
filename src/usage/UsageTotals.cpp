#include "usage/UsageTotals.h"

namespace {

// Far enough ahead to cover the wait for memory, near enough that the
// fetched places are still in the cache when their adds come.
constexpr size_t fetchAhead = 8;

absl::string_view keyView(QByteArrayView key)
{
    return absl::string_view(key.data(), static_cast<size_t>(key.size()));
}

} // namespace

void UsageTotals::clear()
{
    // The map's clear() would give a large table's memory back.
    m_totals.erase(m_totals.begin(), m_totals.end());
    m_order.clear();
}

void UsageTotals::add(QByteArrayView key, double seconds)
{
    const auto [at, isNew] = m_totals.try_emplace(keyView(key), 0.0);
    at->second += seconds;
    if (isNew)
        m_order.push_back(at->first);
}

void UsageTotals::add(std::span<const Add> adds)
{
    for (size_t i = 0; i < adds.size(); ++i) {
        if (i + fetchAhead < adds.size())
            m_totals.prefetch(keyView(adds[i + fetchAhead].key));
        add(adds[i].key, adds[i].seconds);
    }
}

QString UsageTotals::key(qsizetype i) const
{
    const std::string &key = m_order[static_cast<size_t>(i)];
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

double UsageTotals::totalOf(QByteArrayView key) const
{
    const auto found = m_totals.find(keyView(key));
    return found == m_totals.end() ? 0.0 : found->second;
}
