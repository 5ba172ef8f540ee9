#include "usage/UsageTotals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// What the totals must hold: keys in first-added order, each summed in the
// order its seconds came.
struct Reference {
    std::vector<std::string> order;
    std::map<std::string, double> sums;

    void add(const std::string &key, double seconds)
    {
        const auto [it, isNew] = sums.try_emplace(key, 0.0);
        if (isNew)
            order.push_back(key);
        it->second += seconds;
    }
};

void expectSame(const UsageTotals &totals, const Reference &reference)
{
    ASSERT_EQ(totals.size(), static_cast<qsizetype>(reference.order.size()));
    for (size_t i = 0; i < reference.order.size(); ++i) {
        const std::string &key = reference.order[i];
        const qsizetype at = static_cast<qsizetype>(i);
        EXPECT_EQ(totals.key(at), QString::fromStdString(key)) << "row " << i;
        EXPECT_EQ(totals.total(at), reference.sums.at(key)) << "row " << i;
        EXPECT_EQ(totals.totalOf(QByteArrayView(key.data(), static_cast<qsizetype>(key.size()))),
                  reference.sums.at(key))
            << "key " << key;
    }
}

std::vector<std::string> keyPool(std::mt19937 &random, int count)
{
    std::vector<std::string> pool{std::string(), "1.2.3.4", "255.255.255.255"};
    std::uniform_int_distribution<int> length(1, 40);
    std::uniform_int_distribution<int> letter('a', 'z');
    while (static_cast<int>(pool.size()) < count) {
        std::string key(static_cast<size_t>(length(random)), ' ');
        for (char &c : key)
            c = static_cast<char>(letter(random));
        pool.push_back(key);
    }
    pool.push_back("a key well over fifteen bytes long");
    return pool;
}

// Many repeated keys, short and long and empty, each passed as a view into
// one buffer that the next record overwrites, as the record walk does. The
// results are read part way through too, between adds.
TEST(UsageTotalsTest, MatchesPlainMapInOrderAndSums)
{
    struct Case {
        int keys;
        int records;
    };
    // The last table outgrows the cache, where adds are queued and batched.
    for (const Case c : {Case{3, 40}, Case{50, 3000}, Case{700, 5000}, Case{40000, 150000}}) {
        SCOPED_TRACE(c.keys);
        std::mt19937 random(static_cast<unsigned>(c.keys));
        const std::vector<std::string> pool = keyPool(random, c.keys);
        std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
        std::uniform_real_distribution<double> seconds(0.0, 5000.0);
        std::uniform_int_distribution<int> readNow(0, std::max(499, c.records / 5));

        UsageTotals totals;
        Reference reference;
        std::string buffer;
        for (int r = 0; r < c.records; ++r) {
            buffer = pool[pick(random)];
            const double s = r % 7 == 0 ? 0.0 : seconds(random) / 3.0;
            totals.add(QByteArrayView(buffer.data(), static_cast<qsizetype>(buffer.size())), s);
            reference.add(buffer, s);
            buffer.assign(buffer.size(), '#');
            if (readNow(random) == 0)
                expectSame(totals, reference);
        }
        expectSame(totals, reference);
        EXPECT_EQ(totals.totalOf("never added"), 0.0);
    }
}

// Sums made again in the room of earlier ones: nothing of the earlier keys,
// totals or queued adds is left, whatever their number was.
TEST(UsageTotalsTest, ClearedTotalsStartAfresh)
{
    for (const int before : {0, 5, 2000, 40000}) {
        SCOPED_TRACE(before);
        std::mt19937 random(static_cast<unsigned>(before) + 1);
        UsageTotals totals;
        const std::vector<std::string> old = keyPool(random, before);
        for (int r = 0; r < before * 3; ++r) {
            const std::string &key = old[static_cast<size_t>(r) % old.size()];
            totals.add(QByteArrayView(key.data(), static_cast<qsizetype>(key.size())), 9.0);
        }
        totals.add("queued, not yet applied", 1.0);
        totals.clear();
        EXPECT_EQ(totals.size(), 0);
        EXPECT_EQ(totals.totalOf("queued, not yet applied"), 0.0);

        Reference reference;
        const std::vector<std::string> now = keyPool(random, 300);
        std::uniform_int_distribution<size_t> pick(0, now.size() - 1);
        for (int r = 0; r < 2000; ++r) {
            const std::string &key = now[pick(random)];
            totals.add(QByteArrayView(key.data(), static_cast<qsizetype>(key.size())), 2.0);
            reference.add(key, 2.0);
        }
        expectSame(totals, reference); // the pools share keys: a stale total shows
    }
}

// Adds handed over together, as the record walk hands a piece's: the same
// order and sums as one at a time, whatever the keys a few adds ahead are
// (the same key again, a new one, one long or empty), in new sums and in
// sums cleared after holding more keys than now.
TEST(UsageTotalsTest, AddsHandedOverTogetherMatchOneByOne)
{
    UsageTotals reused;
    for (const int size : {2000, 150000, 0, 9, 1, 5}) {
        SCOPED_TRACE(size);
        std::mt19937 random(static_cast<unsigned>(size) + 7);
        const std::vector<std::string> pool = keyPool(random, std::max(3, size / 4));
        std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
        std::vector<UsageTotals::Add> adds;
        Reference reference;
        for (int r = 0; r < size; ++r) {
            // Runs of one key, and keys met again within a few adds.
            const std::string &key = r % 5 < 2 && r > 0 ? pool[pick(random) % 3] : pool[pick(random)];
            adds.push_back({QByteArrayView(key.data(), static_cast<qsizetype>(key.size())), double(r % 11)});
            reference.add(key, double(r % 11));
        }
        UsageTotals fresh;
        fresh.add(adds);
        expectSame(fresh, reference);
        reused.clear();
        reused.add(adds);
        expectSame(reused, reference);
    }
}

// A read right after the first adds, before enough have come to be applied
// in a batch, already sees them.
TEST(UsageTotalsTest, ReadsSeeEveryAdd)
{
    UsageTotals totals;
    EXPECT_EQ(totals.size(), 0);
    EXPECT_EQ(totals.totalOf("1.1.1.1"), 0.0);
    totals.add("1.1.1.1", 2.5);
    EXPECT_EQ(totals.totalOf("1.1.1.1"), 2.5);
    totals.add("", 0.0);
    totals.add("1.1.1.1", 1.0);
    ASSERT_EQ(totals.size(), 2);
    EXPECT_EQ(totals.key(1), QString());
    EXPECT_EQ(totals.total(1), 0.0);
    EXPECT_EQ(totals.total(0), 3.5);

    totals.add("2.2.2.2", 4.0);
    const UsageTotals copy = totals;
    UsageTotals moved = UsageTotals(copy);
    for (const UsageTotals *t : {&copy, static_cast<const UsageTotals *>(&moved), static_cast<const UsageTotals *>(&totals)}) {
        ASSERT_EQ(t->size(), 3);
        EXPECT_EQ(t->key(2), "2.2.2.2");
        EXPECT_EQ(t->totalOf("2.2.2.2"), 4.0);
    }
}

} // namespace
