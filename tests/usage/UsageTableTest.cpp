/*
 * Checks how UsageTable sums the seconds of tuning records per address or per name, limits them by
 * a date range and a text filter, and formats totals as cells, and how it parses dates. addRecords
 * adds record text into a UsageTotals, whose keys keep the order in which a walk from the last
 * line meets them. addFile does the same from a file read in pieces, and refuses a pipe. Most
 * cases use UsageFixture's receiver files.
 */
#include "usage/UsageTable.h"

#include "UsageFixture.h"
#include "support/FinishesWithin.h"
#include "support/HangBound.h"
#include "usage/BackwardLineReader.h"
#include "usage/UsageBinning.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using UsageTable::Query;

// Key to formatted cell, so comparisons ignore the order of the keys.
QMap<QString, QString> rows(const UsageTotals &totals)
{
    QMap<QString, QString> out;
    for (qsizetype i = 0; i < totals.size(); ++i)
        out.insert(totals.key(i), UsageTable::usageCell(totals.total(i)));
    return out;
}

// A query over every record: lower bound 0, upper bound the far limit from now. In these tests
// keyChoice 0 groups by address and 1 groups by name.
Query noFilter(int keyChoice)
{
    Query q;
    q.keyChoice = keyChoice;
    q.lower = 0;
    q.upper = UsageTable::noUpperLimit(QDateTime::currentDateTimeUtc());
    return q;
}

TEST(UsageTableTest, TotalsPerAddressAndPerName)
{
    UsageTotals byAddress;
    UsageTable::addRecords(UsageFixture::slot0(), noFilter(0), byAddress);
    // A record counts end minus start minus 2 seconds, never below zero. Alice's 100-second record
    // gives 98 and her 62-second one gives 60, together 158, shown as 158 / 60 = 2.63 minutes. The
    // 9-field and 11-field lines add no key.
    const QMap<QString, QString> expectedByAddress{
        {"10.0.0.1", "00000158 seconds    2.63 minutes"},
        {"10.0.0.2", "00003598 seconds    59.97 minutes"},
        {"172.16.0.4", "00000000 seconds    0 seconds"},
        {"192.168.5.10", "00000000 seconds    0 seconds"},
    };
    EXPECT_EQ(rows(byAddress), expectedByAddress);

    UsageTotals byName;
    UsageTable::addRecords(UsageFixture::slot0(), noFilter(1), byName);
    const QMap<QString, QString> expectedByName{
        {"alice", "00000158 seconds    2.63 minutes"},
        {"bob", "00003598 seconds    59.97 minutes"},
        {"dave", "00000000 seconds    0 seconds"},
        {"carol", "00000000 seconds    0 seconds"},
    };
    EXPECT_EQ(rows(byName), expectedByName);
    // Keys come in the order the walk from the last line meets them.
    EXPECT_EQ(byName.key(0), "carol");
    EXPECT_EQ(byName.key(3), "bob");
}

TEST(UsageTableTest, AllReceiversAddUpPerUser)
{
    UsageTotals totals;
    UsageTable::addRecords(UsageFixture::slot0(), noFilter(0), totals);
    UsageTable::addRecords(UsageFixture::slot1(), noFilter(0), totals);
    // slot1 adds alice's 3600 seconds to slot0's 158 and brings no new address, so four keys
    // remain. 3758 / 3600 gives 1.04 hours.
    EXPECT_EQ(totals.totalOf("10.0.0.1"), 3758);
    EXPECT_EQ(UsageTable::usageCell(totals.totalOf("10.0.0.1")), "00003758 seconds    1.04 hours");
    EXPECT_EQ(totals.size(), 4);
}

struct RangeCase {
    const char *from;
    const char *to;
    QStringList keys;
};

TEST(UsageTableTest, DateRangeKeepsOnlyWholeRecordsInside)
{
    // Only records whose counted span lies inside the range count. Text that parseDate cannot read
    // falls back to a lower bound of 0 or to no upper limit. Carol's record, a day and ten seconds
    // after d, lies outside the first day, and a range from d to d keeps nothing.
    const RangeCase cases[] = {
        {"2024-03-07", "2024-03-08", {"10.0.0.1", "10.0.0.2", "172.16.0.4"}},
        {"2024-03-08", "", {"192.168.5.10"}},
        {"", "2024-03-07", {}},
        {"2024-03-07", "2024-03-07", {}},
        {"not a date", "2024-03-08", {"10.0.0.1", "10.0.0.2", "172.16.0.4"}},
        {"3/8/2024", "garbage", {"192.168.5.10"}},
    };
    for (const RangeCase &c : cases) {
        Query q = noFilter(0);
        q.lower = UsageTable::parseDate(c.from).value_or(0);
        q.upper = UsageTable::parseDate(c.to).value_or(UsageTable::noUpperLimit(QDateTime::currentDateTimeUtc()));
        UsageTotals totals;
        UsageTable::addRecords(UsageFixture::slot0(), q, totals);
        QStringList keys;
        for (qsizetype i = 0; i < totals.size(); ++i)
            keys << totals.key(i);
        keys.sort();
        EXPECT_EQ(keys, c.keys) << c.from << " - " << c.to;
    }
}

TEST(UsageTableTest, RangeEdgesCountTheSecondsInside)
{
    const double d = UsageFixture::day0();
    // Start one second before the first day: counted start is the day's start.
    const QByteArray text = UsageFixture::record(0, "a", "1.1.1.1", d - 1, d + 86401)
                            + UsageFixture::record(0, "b", "2.2.2.2", d - 2, d + 10)
                            + UsageFixture::record(0, "c", "3.3.3.3", d + 10, d + 86402);
    Query q = noFilter(0);
    // Traced: a counts from d to d + 86400, both inside, giving 86400 seconds. b's counted start,
    // d - 1, is below the range, and c's counted end, d + 86401, is above it.
    q.lower = d;
    q.upper = d + 86400;
    UsageTotals totals;
    UsageTable::addRecords(text, q, totals);
    ASSERT_EQ(totals.size(), 1);
    EXPECT_EQ(totals.key(0), "1.1.1.1");
    EXPECT_EQ(totals.total(0), 86400);
}

TEST(UsageTableTest, FilterMatchesInsideTheChosenFieldOnly)
{
    Query q = noFilter(0);
    q.filter = "0.0.";
    q.matchMode = 0;
    UsageTotals totals;
    UsageTable::addRecords(UsageFixture::slot0(), q, totals);
    EXPECT_EQ(totals.size(), 2); // 10.0.0.1 and 10.0.0.2

    q.filter = "ali"; // a name, while matching addresses
    UsageTotals none;
    UsageTable::addRecords(UsageFixture::slot0(), q, none);
    EXPECT_EQ(none.size(), 0);

    // matchMode 1 looks in the name. Both of alice's records share one address, so there is one
    // row.
    q.matchMode = 1;
    q.keyChoice = 0; // matched on the name, still grouped by address
    UsageTotals byAddress;
    UsageTable::addRecords(UsageFixture::slot0(), q, byAddress);
    ASSERT_EQ(byAddress.size(), 1);
    EXPECT_EQ(byAddress.key(0), "10.0.0.1");
}

TEST(UsageTableTest, PeriodTextChangesUnitAtTheBoundaries)
{
    // Under 60 seconds the cell shows whole seconds. From 60 it shows minutes, from 3600 hours and
    // from 86400 days, each with two decimals, after the count padded to eight digits. For
    // example, 3599 / 60 = 59.98.
    const std::pair<double, const char *> cases[] = {
        {0, "00000000 seconds    0 seconds"},       {42, "00000042 seconds    42 seconds"},
        {59, "00000059 seconds    59 seconds"},     {60, "00000060 seconds    1.00 minutes"},
        {3599, "00003599 seconds    59.98 minutes"}, {3600, "00003600 seconds    1.00 hours"},
        {84600, "00084600 seconds    23.50 hours"},  {86400, "00086400 seconds    1.00 days"},
        {90000, "00090000 seconds    1.04 days"},
    };
    for (const auto &[seconds, cell] : cases)
        EXPECT_EQ(UsageTable::usageCell(seconds), cell);
    EXPECT_EQ(UsageTable::periodText(42), "42 seconds");
}

TEST(UsageTableTest, BadRecordsAreSkippedWithoutHarm)
{
    const double d = UsageFixture::day0();
    // Twelve seconds written, ten counted.
    QByteArray text = UsageFixture::record(0, "ok", "1.1.1.1", d, d + 12);
    text += "0\tx\tx\tn\tl\t2.2.2.2\te\tsoon\tlater\t\n"; // non-numeric times count as 0
    // The stray-byte line, the run of tabs and the blank CRLF lines add no key, so only two rows
    // follow.
    text += QByteArray("\x00\xff\t\xfe\n\t\t\t\t\t\t\t\t\t\t\t\t\n", 17);
    text += QByteArray(1000, '\t');
    text += "\r\n\r\n";
    Query q = noFilter(0);
    UsageTotals totals;
    UsageTable::addRecords(text, q, totals);
    EXPECT_EQ(totals.totalOf("1.1.1.1"), 10);
    EXPECT_EQ(totals.totalOf("2.2.2.2"), 0);
    EXPECT_EQ(totals.size(), 2);
    // Random bytes: only that nothing breaks.
    QByteArray noise;
    for (int i = 0; i < 5000; ++i)
        noise.append(static_cast<char>((i * 7919) % 251));
    UsageTable::addRecords(noise, q, totals);
}

// A file read in several pieces sums as its whole text does: the same keys
// in the same order, the same totals, though every piece's bytes give way
// to the next one's.
TEST(UsageTableTest, FileInManyPiecesSumsAsItsText)
{
    const double d = UsageFixture::day0();
    QByteArray text;
    // Only 5000 distinct key numbers occur among 12000 records, so keys met in one piece recur in
    // others. The order of first meeting must hold across piece boundaries.
    for (int r = 0; r < 12000; ++r) { // about three pieces
        const QByteArray n = QByteArray::number(r * 7919 % 5000);
        text += UsageFixture::record(r % 14, "user" + n, "10.1." + n, d + r, d + r + 2 + r % 600);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("LOGDATA0.TXT");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(text), text.size());
    file.close();
    // The text exceeds twice BackwardLineReader's default chunk size, so addFile reads at least
    // three pieces.
    ASSERT_GT(text.size(), 2 * BackwardLineReader::defaultChunkBytes);

    UsageTotals fromText;
    UsageTable::addRecords(text, noFilter(0), fromText);
    UsageTotals fromFile;
    ASSERT_TRUE(UsageTable::addFile(path, noFilter(0), fromFile));
    ASSERT_EQ(fromFile.size(), fromText.size());
    for (qsizetype i = 0; i < fromText.size(); ++i) {
        ASSERT_EQ(fromFile.key(i), fromText.key(i)) << "row " << i;
        ASSERT_EQ(fromFile.total(i), fromText.total(i)) << "row " << i;
    }
}

// A pipe in place of a tuning-record file is refused at once, never waited on.
TEST(UsageTableTest, PipeInPlaceOfTheRecordsIsNotWaitedOn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("LOGDATA0.TXT");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // added starts opposite to its expected value, so the check fails if addFile never returns.
    bool added = true;
    UsageTotals totals;
    ASSERT_TRUE(finishesWithin(hangBoundMs, [&] { added = UsageTable::addFile(path, noFilter(0), totals); }))
        << "the usage table blocked";
    EXPECT_FALSE(added);
    EXPECT_EQ(totals.size(), 0);
    // bins starts as a value, so only a call that returns no value passes.
    std::optional<QList<double>> bins{QList<double>{}};
    ASSERT_TRUE(finishesWithin(hangBoundMs, [&] { bins = UsageBinning::binFile(path, 0, 24, 3600); }))
        << "the graphs blocked";
    EXPECT_FALSE(bins.has_value());
}

TEST(UsageTableTest, DatesParseToTheStartOfTheDayInUtc)
{
    const double d = UsageFixture::day0();
    EXPECT_EQ(UsageTable::parseDate("2024-03-07"), d);
    // Surrounding spaces are trimmed, month-first slashes and day-first dots both parse, and a
    // time of day is kept.
    EXPECT_EQ(UsageTable::parseDate(" 3/7/2024 "), d);
    EXPECT_EQ(UsageTable::parseDate("7.3.2024"), d);
    EXPECT_EQ(UsageTable::parseDate("2024-03-07T01:00:00"), d + 3600);
    EXPECT_FALSE(UsageTable::parseDate("").has_value());
    EXPECT_FALSE(UsageTable::parseDate("yesterday").has_value());
    // The far limit keeps 29 February, which exists in the year 4000 because 4000 divides by 400.
    const double far = UsageTable::noUpperLimit(QDateTime(QDate(2024, 2, 29), QTime(12, 0), Qt::UTC));
    EXPECT_EQ(TimeValue::toDateTime(far).date(), QDate(4000, 2, 29));
}

// The Logs tab writes dates in the locale's short form, which has a
// two-digit year in many locales; such a date is recent, not a century old.
TEST(UsageTableTest, TwoDigitYearsFallInTheHundredYearsEndingTwentyYearsAhead)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    // A two-digit year falls in the hundred years ending twenty after currentYear. For 2026 that
    // is 1947 to 2046, so 46 gives 2046 and 47 gives 1947. For 2095 it is 2016 to 2115, so 10
    // gives 2110.
    const struct {
        const QLocale &locale;
        const char *text;
        int currentYear;
        QDate date;
    } cases[] = {
        {us, "3/10/25", 2026, QDate(2025, 3, 10)},
        {german, "10.03.25", 2026, QDate(2025, 3, 10)},
        {us, "12/31/46", 2026, QDate(2046, 12, 31)},   // the last year of the window
        {us, "1/1/47", 2026, QDate(1947, 1, 1)},       // the first one
        {german, "01.01.99", 2026, QDate(1999, 1, 1)},
        {german, "01.01.00", 2026, QDate(2000, 1, 1)},
        {us, "3/10/25", 2090, QDate(2025, 3, 10)},
        {us, "3/10/10", 2095, QDate(2110, 3, 10)},
        {us, "3/10/1925", 2026, QDate(1925, 3, 10)},   // four digits stand as typed
        {german, "10.03.1925", 2026, QDate(1925, 3, 10)},
        {us, "Tuesday, March 10, 1925", 2026, QDate(1925, 3, 10)},
    };
    for (const auto &c : cases) {
        const auto parsed = UsageTable::parseDate(QString::fromLatin1(c.text), c.locale, c.currentYear);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(TimeValue::toDateTime(*parsed), QDateTime(c.date, QTime(0, 0), Qt::UTC))
            << c.text << " in " << c.currentYear;
    }
    // What the log writes is read back as the same day.
    const QDate today = QDate::currentDate();
    for (const QLocale &locale : {us, german}) {
        // Today's short date in each locale must parse back to today's midnight in UTC.
        const QString written = locale.toString(today, QLocale::ShortFormat);
        EXPECT_EQ(UsageTable::parseDate(written, locale, today.year()),
                  TimeValue::fromDateTime(QDateTime(today, QTime(0, 0), Qt::UTC)))
            << written.toStdString();
    }
}

} // namespace
