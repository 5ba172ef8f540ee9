// The usage sums' own hash table against three maps with the same job: Qt's
// QHash, absl::flat_hash_map and boost::unordered_flat_map. Every side is
// given the keys as the usage code sees them, views into the bytes of a
// record file of a million records read last to first, and does the same
// work: one probe per add with the total in the map's slot (a second one for
// a new key where the map cannot insert by a view), the key copied only when
// it is new, the keys kept in first-added order (the table's row order), then
// every row's total read in that order.
//
// The adds come one at a time; the own table queues and prefetches them
// inside add(). AbslAhead is absl given the same help from outside: the
// caller asks it to fetch the slot of the key a few adds ahead.
//
// First: new sums for every run, as on the first press of "Generate".
// Again: the same sums cleared and made again, as on every later press; the
// memory stays where the map's own clearing keeps it.
//
// 1,000, 20,000 and 200,000 addresses; run with
//   --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
// so that the sides alternate.
#include "usage/TuningRecordWalk.h"
#include "usage/UsageTotals.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <absl/container/flat_hash_map.h>
#include <boost/container_hash/hash.hpp>
#include <boost/unordered/unordered_flat_map.hpp>

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "RecordFileText.h"

namespace {

constexpr int recordCount = 1'000'000;
constexpr size_t addressField = 5;
constexpr size_t startField = 7;
constexpr size_t endField = 8;

struct Add {
    QByteArrayView key;
    double seconds;
};

// A record file's text and the adds its walk makes, keys pointing into the text.
struct RecordAdds {
    QByteArray text;
    std::vector<Add> adds;
};

const RecordAdds &recordAdds(int addresses)
{
    static std::map<int, RecordAdds> made;
    RecordAdds &out = made[addresses];
    if (out.adds.empty()) {
        out.text = recordFileText(recordCount, addresses, 42);
        out.adds.reserve(recordCount);
        TuningRecordWalk::walkBackward(out.text, [&](const TuningRecordWalk::Fields &fields) {
            const double start = TuningRecordWalk::fieldNumber(fields[startField]) + 1;
            const double end = TuningRecordWalk::fieldNumber(fields[endField]) - 1;
            out.adds.push_back({fields[addressField], qMax(0.0, end - start)});
            return true;
        });
    }
    return out;
}

// The hand-made table, as the usage code uses it.
class OwnSums
{
public:
    void add(const std::vector<Add> &adds)
    {
        for (const Add &add : adds)
            m_totals.add(add.key, add.seconds);
    }
    void clear() { m_totals.clear(); }
    qsizetype size() const { return m_totals.size(); }
    double total(qsizetype i) const { return m_totals.total(i); }

private:
    UsageTotals m_totals;
};

// Qt 6.4's QHash looks a QByteArray up only by a QByteArray: the key is
// wrapped without a copy for the lookup, and copied for the insert, which
// probes a second time for a new key alone. Its clear() frees the memory,
// and nothing else empties it.
class QHashSums
{
public:
    void add(const std::vector<Add> &adds)
    {
        for (const Add &add : adds)
            addOne(add.key, add.seconds);
    }
    void clear()
    {
        m_totals.clear();
        m_order.clear();
    }
    qsizetype size() const { return m_order.size(); }
    double total(qsizetype i) const { return m_totals.value(m_order[i]); }

private:
    void addOne(QByteArrayView key, double seconds)
    {
        const auto found = m_totals.find(QByteArray::fromRawData(key.data(), key.size()));
        if (found != m_totals.end()) {
            *found += seconds;
            return;
        }
        const QByteArray owned = key.toByteArray();
        m_totals.insert(owned, seconds);
        m_order.append(owned); // shares the hash's copy
    }

    QHash<QByteArray, double> m_totals;
    QList<QByteArray> m_order;
};

absl::string_view abslView(QByteArrayView key)
{
    return absl::string_view(key.data(), static_cast<size_t>(key.size()));
}

// absl::flat_hash_map looks a std::string key up by its own string_view in
// one probe and copies the key only when it inserts it. Its clear() frees a
// large table's memory; erasing every key keeps it.
template<size_t ahead>
class AbslSums
{
public:
    void add(const std::vector<Add> &adds)
    {
        for (size_t i = 0; i < adds.size(); ++i) {
            if (ahead > 0 && i + ahead < adds.size())
                m_totals.prefetch(abslView(adds[i + ahead].key));
            const auto [at, isNew] = m_totals.try_emplace(abslView(adds[i].key), 0.0);
            at->second += adds[i].seconds;
            if (isNew)
                m_order.push_back(at->first);
        }
    }
    void clear()
    {
        m_totals.erase(m_totals.begin(), m_totals.end());
        m_order.clear();
    }
    qsizetype size() const { return static_cast<qsizetype>(m_order.size()); }
    double total(qsizetype i) const { return m_totals.find(m_order[static_cast<size_t>(i)])->second; }

private:
    absl::flat_hash_map<std::string, double> m_totals;
    std::vector<std::string> m_order;
};

struct BoostStringHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return boost::hash<std::string_view>()(key); }
};
struct StringEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};

// Boost 1.81's try_emplace takes only a std::string: as with QHash, the view
// is looked up, and a copy inserted (a second probe) when it is new. Its
// clear() keeps the memory.
class BoostSums
{
public:
    void add(const std::vector<Add> &adds)
    {
        for (const Add &add : adds)
            addOne(std::string_view(add.key.data(), static_cast<size_t>(add.key.size())), add.seconds);
    }
    void clear()
    {
        m_totals.clear();
        m_order.clear();
    }
    qsizetype size() const { return static_cast<qsizetype>(m_order.size()); }
    double total(qsizetype i) const { return m_totals.find(m_order[static_cast<size_t>(i)])->second; }

private:
    void addOne(std::string_view key, double seconds)
    {
        const auto found = m_totals.find(key);
        if (found != m_totals.end()) {
            found->second += seconds;
            return;
        }
        m_totals.emplace(std::string(key), seconds);
        m_order.emplace_back(key);
    }

    boost::unordered_flat_map<std::string, double, BoostStringHash, StringEqual> m_totals;
    std::vector<std::string> m_order;
};

template<typename Sums>
double sumInOrder(const Sums &sums)
{
    double sum = 0;
    for (qsizetype i = 0; i < sums.size(); ++i)
        sum += sums.total(i);
    return sum;
}

template<typename Sums>
void First(benchmark::State &state)
{
    const std::vector<Add> &adds = recordAdds(static_cast<int>(state.range(0))).adds;
    qsizetype keys = 0;
    for (auto _ : state) {
        Sums sums;
        sums.add(adds);
        benchmark::DoNotOptimize(sumInOrder(sums));
        keys = sums.size();
    }
    state.counters["keys"] = static_cast<double>(keys);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(adds.size()));
}

template<typename Sums>
void Again(benchmark::State &state)
{
    const std::vector<Add> &adds = recordAdds(static_cast<int>(state.range(0))).adds;
    Sums sums;
    sums.add(adds);
    for (auto _ : state) {
        sums.clear();
        sums.add(adds);
        benchmark::DoNotOptimize(sumInOrder(sums));
    }
    state.counters["keys"] = static_cast<double>(sums.size());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(adds.size()));
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->ArgName("addresses")->Arg(1'000)->Arg(20'000)->Arg(200'000)->Unit(benchmark::kMillisecond);
}

constexpr size_t prefetchAhead = 8;

} // namespace

BENCHMARK(First<OwnSums>)->Name("First/Own")->Apply(sizes);
BENCHMARK(First<QHashSums>)->Name("First/QHash")->Apply(sizes);
BENCHMARK(First<AbslSums<0>>)->Name("First/Absl")->Apply(sizes);
BENCHMARK(First<BoostSums>)->Name("First/Boost")->Apply(sizes);
BENCHMARK(First<AbslSums<prefetchAhead>>)->Name("First/AbslAhead")->Apply(sizes);
BENCHMARK(Again<OwnSums>)->Name("Again/Own")->Apply(sizes);
BENCHMARK(Again<QHashSums>)->Name("Again/QHash")->Apply(sizes);
BENCHMARK(Again<AbslSums<0>>)->Name("Again/Absl")->Apply(sizes);
BENCHMARK(Again<BoostSums>)->Name("Again/Boost")->Apply(sizes);
BENCHMARK(Again<AbslSums<prefetchAhead>>)->Name("Again/AbslAhead")->Apply(sizes);

BENCHMARK_MAIN();
