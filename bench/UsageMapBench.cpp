// The usage sums' hash table against two library maps packaged in Debian
// (absl::flat_hash_map, boost::unordered_flat_map), on the keys of a
// million records: 200,000 addresses of a busy public receiver, or 1,000.
// Each map keeps the keys in first-added order, as the table shows them.
#include "usage/UsageTotals.h"

#include <absl/container/flat_hash_map.h>
#include <boost/unordered/unordered_flat_map.hpp>

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int recordCount = 1'000'000;

struct Record {
    std::string key;
    double seconds;
};

const std::vector<Record> &records(int addresses)
{
    static std::vector<Record> made[2];
    std::vector<Record> &out = made[addresses > 1000 ? 1 : 0];
    if (out.empty()) {
        std::mt19937 random(42);
        std::uniform_int_distribution<int> user(0, addresses - 1);
        std::uniform_int_distribution<int> length(5, 1800);
        out.reserve(recordCount);
        for (int i = 0; i < recordCount; ++i) {
            const int u = user(random);
            out.push_back({"10." + std::to_string((u >> 16) & 255) + '.' + std::to_string((u >> 8) & 255) + '.'
                               + std::to_string(u & 255),
                           double(length(random))});
        }
    }
    return out;
}

// A library map from the key to its place in the ordered list of sums.
template<typename Index, typename View>
class OrderedSums
{
public:
    void add(std::string_view key, double seconds)
    {
        auto found = m_index.find(View(key.data(), key.size()));
        if (found == m_index.end()) {
            found = m_index.emplace(std::string(key), static_cast<quint32>(m_sums.size())).first;
            m_sums.push_back({std::string(key), 0.0});
        }
        m_sums[found->second].total += seconds;
    }
    size_t size() const { return m_sums.size(); }
    double total(size_t i) const { return m_sums[i].total; }

private:
    struct Sum {
        std::string key;
        double total;
    };
    Index m_index;
    std::vector<Sum> m_sums;
};

struct TransparentHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
};
struct TransparentEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};

using AbslSums = OrderedSums<absl::flat_hash_map<std::string, quint32>, absl::string_view>;
using BoostSums = OrderedSums<boost::unordered_flat_map<std::string, quint32, TransparentHash, TransparentEqual>,
                             std::string_view>;

void setCounters(benchmark::State &state, size_t keys)
{
    state.counters["keys"] = double(keys);
    state.SetItemsProcessed(state.iterations() * recordCount);
}

void Today(benchmark::State &state)
{
    const std::vector<Record> &input = records(int(state.range(0)));
    size_t keys = 0;
    for (auto _ : state) {
        UsageTotals totals;
        for (const Record &r : input)
            totals.add(QByteArrayView(r.key.data(), qsizetype(r.key.size())), r.seconds);
        double sum = 0;
        for (qsizetype i = 0; i < totals.size(); ++i)
            sum += totals.total(i);
        benchmark::DoNotOptimize(sum);
        keys = size_t(totals.size());
    }
    setCounters(state, keys);
}

template<typename Sums>
void Library(benchmark::State &state)
{
    const std::vector<Record> &input = records(int(state.range(0)));
    size_t keys = 0;
    for (auto _ : state) {
        Sums totals;
        for (const Record &r : input)
            totals.add(r.key, r.seconds);
        double sum = 0;
        for (size_t i = 0; i < totals.size(); ++i)
            sum += totals.total(i);
        benchmark::DoNotOptimize(sum);
        keys = totals.size();
    }
    setCounters(state, keys);
}

} // namespace

BENCHMARK(Today)->ArgName("addresses")->Arg(200'000)->Arg(1'000)->Unit(benchmark::kMillisecond);
BENCHMARK(Library<AbslSums>)->Name("Absl")->ArgName("addresses")->Arg(200'000)->Arg(1'000)->Unit(benchmark::kMillisecond);
BENCHMARK(Library<BoostSums>)->Name("Boost")->ArgName("addresses")->Arg(200'000)->Arg(1'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
