/*
 * Checks how SnrParser turns a receiver's /snr reply into SnrClass samples. cleanReply strips
 * quotes and line breaks, and parse then scans the cleaned text for a stamp followed by six band
 * values. readDate reads each stamp against a given current time that fills fields the stamp
 * lacks. sortByDate orders the samples with undated ones last. Bodies are written either as a
 * receiver sends them and cleaned through parseBody, or as already-cleaned text passed straight to
 * parse.
 */
#include "rankings/SnrParser.h"
#include "support/ScopedTimeZone.h"

#include <gtest/gtest.h>

namespace {

// Fixed current time: readDate takes the month from it when a stamp's month is unknown, and takes
// the whole time of day when a stamp's time lacks seconds.
const QDateTime now(QDate(2025, 6, 15), QTime(14, 30, 45), Qt::LocalTime);

// One sample as a receiver's /snr page writes it.
QString sample(const QString &stamp, const QList<int> &values)
{
    // Only the first band carries lo 0; the rest are written with lo 1, and their values are still
    // read in reply order. A missing first value is written as 0.
    QString text = QStringLiteral("{\"ts\":\"%1\",\"snr\":[{\"lo\":0,\"hi\":30000,\"snr\":%2}")
                       .arg(stamp)
                       .arg(values.value(0));
    for (int i = 1; i < values.size(); ++i)
        text += QStringLiteral(",{\"lo\":1,\"hi\":2,\"snr\":%1}").arg(values.at(i));
    return text + QStringLiteral("]}");
}

QList<SnrClass> parseBody(const QString &body)
{
    // Cleans as the program does before parsing, so quoted keys and line breaks reach parse
    // already removed.
    return SnrParser::parse(SnrParser::cleanReply(body), now);
}

} // namespace

TEST(SnrParser, ReadsTheSixBandsInReplyOrder)
{
    // The CR LF between the two samples is removed by cleaning. A single-digit day keeps its
    // double space, and the stamp is stored exactly as sent.
    const QString body = QStringLiteral("[\n") + sample("Thu Mar  7 09:05:00 2024", {30, 29, 12, 25, 18, 7})
                       + QStringLiteral(",\r\n") + sample("Fri Mar 15 23:59:59 2024", {1, 2, 3, 4, 5, 6})
                       + QStringLiteral("\n]");
    const QList<SnrClass> samples = parseBody(body);
    ASSERT_EQ(samples.size(), 2);
    const SnrClass &s = samples[0];
    // Bands map to fields in reply order: whole range, 1800 to 30000, 0 to 1800, 1800 to 10000,
    // 10000 to 20000, 20000 to 30000.
    EXPECT_EQ(s.snr0_30000, 30);
    EXPECT_EQ(s.snr1800_30000, 29);
    EXPECT_EQ(s.snr0_1800, 12);
    EXPECT_EQ(s.snr1800_10000, 25);
    EXPECT_EQ(s.snr10000_20000, 18);
    EXPECT_EQ(s.snr20000_30000, 7);
    EXPECT_EQ(s.dateString, "Thu Mar  7 09:05:00 2024");
    ASSERT_TRUE(s.dt.has_value());
    EXPECT_EQ(*s.dt, QDateTime(QDate(2024, 3, 7), QTime(9, 5, 0), Qt::LocalTime));
    EXPECT_EQ(*samples[1].dt, QDateTime(QDate(2024, 3, 15), QTime(23, 59, 59), Qt::LocalTime));
}

TEST(SnrParser, TokenScanEdgeCases)
{
    // Each case is passed to parse without cleaning, so keys appear unquoted, as cleanReply leaves
    // them.
    const struct {
        const char *what;
        const char *content;
        QList<QList<qint64>> bands; // per sample, in reply order
    } cases[] = {
        {"empty body", "", {}},
        {"second sample with four values is dropped",
         "{ts:Thu Mar 7 09:05:00 2024,snr:[{lo:0,hi:30000,snr:1},snr:2},snr:3,snr:4,snr:5,snr:6}],"
         "{ts:Thu Mar 7 10:05:00 2024,snr:[{lo:0,snr:9,snr:9,snr:9,snr:9",
         {{1, 2, 3, 4, 5, 6}}},
        {"value forms", "{ts:x,snr:[{lo:0,snr:23}]},snr:-3.7,snr:12.9,snr:a,snr:,snr:1e300",
         {{23, -3, 12, 0, 0, std::numeric_limits<qint64>::max()}}},
        {"a stamp while values are awaited is not recognised",
         "{ts:a,snr:[{lo:0,snr:1,snr:2,{ts:b,snr:3,snr:4,snr:5,snr:6", {{1, 2, 3, 4, 5, 6}}},
        {"an opener while values are awaited counts as 0",
         "{ts:a,snr:[{lo:0,snr:1,snr:[{lo:0,snr:3,snr:4,snr:5,snr:6", {{1, 0, 3, 4, 5, 6}}},
        {"opener and values before any stamp are ignored",
         "snr:[{lo:0,snr:7,{ts:a,snr:8,snr:[{lo:0,snr:1,snr:2,snr:3,snr:4,snr:5,snr:6",
         {{1, 2, 3, 4, 5, 6}}},
        {"prefix tests ignore case, the stamp search does not",
         "{TS:a,{ts:b,SNR:[{LO:0,Snr:1,snr:2,snr:3,snr:4,snr:5,snr:6", {{1, 2, 3, 4, 5, 6}}},
    };
    for (const auto &c : cases) {
        // Values are read from each snr token in turn even outside a band's braces; a sample is
        // kept only once it has six values, so a trailing sample with four is lost.
        const QList<SnrClass> samples = SnrParser::parse(QString::fromUtf8(c.content), now);
        QList<QList<qint64>> bands;
        for (const SnrClass &s : samples)
            bands.append({s.snr0_30000, s.snr1800_30000, s.snr0_1800, s.snr1800_10000, s.snr10000_20000,
                          s.snr20000_30000});
        // Value forms: -3.7 becomes -3 and 12.9 becomes 12, truncated toward zero; "a" and an
        // empty value become 0; 1e300 is held at the largest qint64.
        EXPECT_EQ(bands, c.bands) << c.what;
    }
}

TEST(SnrParser, CleaningRemovesQuotesAndLineBreaksEverywhere)
{
    // Every quote, CR and LF goes wherever it stands, even inside a stamp, so "Thu Mar\r\n  7"
    // keeps only its two spaces.
    EXPECT_EQ(SnrParser::cleanReply("{\"ts\":\"Thu Mar\r\n  7\"}\n"), "{ts:Thu Mar  7}");
    const QList<SnrClass> samples =
        parseBody(QStringLiteral("{\"ts\":\"Thu Ma\nr 7 09:0\r5:00 2024\",\"snr\":[{\"lo\":0,\"snr\":1},"
                                 "{\"lo\":1,\"snr\":2},{\"lo\":1,\"snr\":3},{\"lo\":1,\"snr\":4},{\"lo\":1,\"snr\":5},{\"lo\":1,\"snr\":6}]}"));
    ASSERT_EQ(samples.size(), 1);
    EXPECT_EQ(*samples[0].dt, QDateTime(QDate(2024, 3, 7), QTime(9, 5), Qt::LocalTime));
}

TEST(SnrParser, ReadsStampsOfEveryShape)
{
    // The current date and time that readDate falls back on for the missing fields below.
    const QDate today = now.date();
    const QTime nowTime = QTime(14, 30, 45);
    const struct {
        const char *stamp;
        std::optional<QDateTime> dt;
    } cases[] = {
        {"Thu Mar  7 09:05:00 2024", QDateTime(QDate(2024, 3, 7), QTime(9, 5), Qt::LocalTime)},
        {"Thu Mar 17 09:05:00 2024", QDateTime(QDate(2024, 3, 17), QTime(9, 5), Qt::LocalTime)},
        {"thu DEC 31 23:59:59 2023", QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59), Qt::LocalTime)},
        {"Thu Foo 7 09:05:00 2024", QDateTime(QDate(2024, today.month(), 7), QTime(9, 5), Qt::LocalTime)},
        {"Thu Mar 7 09:05 2024", QDateTime(QDate(2024, 3, 7), nowTime, Qt::LocalTime)},
        {"Thu Feb 30 09:05:00 2024", QDateTime(QDate(2024, 3, 1), QTime(9, 5), Qt::LocalTime)},
        {"Thu Mar 7 24:00:30 2024", QDateTime(QDate(2024, 3, 8), QTime(0, 0, 30), Qt::LocalTime)},
        {"Thu Mar 1 -1:00:00 2024", QDateTime(QDate(2024, 2, 29), QTime(23, 0), Qt::LocalTime)},
        {"Mar 7 09:05:00 2024", std::nullopt},
        {"Thu Mar 7 09:05:00 2024 UTC extra", std::nullopt},
        {"Thu Mar 7 09:05:00 0", std::nullopt},
        {"Thu Mar 7 99999999999999999999:00:00 2024", std::nullopt},
        {"Thu Mar 7 09:05:00 1e300", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SnrParser::readDate(c.stamp, now), c.dt) << c.stamp;
}

// The unreadable stamp still yields a sample, kept in reply order with no date.
TEST(SnrParser, SamplesWithoutADateAreKeptButSortLast)
{
    const QList<SnrClass> parsed = SnrParser::parse(
        "{ts:Thu Mar 9 09:00:00 2024,snr:[{lo:0,snr:9,snr:9,snr:9,snr:9,snr:9,snr:9,"
        "{ts:bad stamp,snr:[{lo:0,snr:5,snr:5,snr:5,snr:5,snr:5,snr:5,"
        "{ts:Thu Mar 7 09:00:00 2024,snr:[{lo:0,snr:7,snr:7,snr:7,snr:7,snr:7,snr:7",
        now);
    ASSERT_EQ(parsed.size(), 3);
    EXPECT_FALSE(parsed[1].dt.has_value());
    QList<SnrClass> sorted = parsed;
    // Dated samples come in ascending order (7 March, then 9 March), and the undated one goes
    // last.
    SnrParser::sortByDate(sorted);
    EXPECT_EQ(sorted[0].snr0_30000, 7);
    EXPECT_EQ(sorted[1].snr0_30000, 9);
    EXPECT_EQ(sorted[2].snr0_30000, 5);
}

// The hour a daylight-saving change skips: a sample stamped within it is
// kept, moved forward by the length of the gap, as a local time that does
// not exist is read; the samples around it read as they are.
TEST(SnrParser, SamplesInASkippedHourAreMovedForwardByTheGap)
{
    // Berlin's spring gap: 02:00 to 02:59 is skipped, so 02:30 becomes 03:30, while 01:55 and
    // 03:00 stay as they are. The ambiguous autumn 02:30 reads unchanged. New York's 02:15 becomes
    // 03:15, and Lord Howe's half-hour gap moves 02:10 to 02:40. UTC has no gap.
    const struct {
        const char *zone;
        const char *stamp;
        QDate date;
        QTime time; // on the local clock
    } cases[] = {
        {"Europe/Berlin", "Sun Mar 31 01:55:00 2024", QDate(2024, 3, 31), QTime(1, 55)},
        {"Europe/Berlin", "Sun Mar 31 02:00:00 2024", QDate(2024, 3, 31), QTime(3, 0)},
        {"Europe/Berlin", "Sun Mar 31 02:30:00 2024", QDate(2024, 3, 31), QTime(3, 30)},
        {"Europe/Berlin", "Sun Mar 31 02:55:00 2024", QDate(2024, 3, 31), QTime(3, 55)},
        {"Europe/Berlin", "Sun Mar 31 03:00:00 2024", QDate(2024, 3, 31), QTime(3, 0)},
        {"Europe/Berlin", "Sun Oct 27 02:30:00 2024", QDate(2024, 10, 27), QTime(2, 30)},
        {"America/New_York", "Sun Mar 10 02:15:00 2024", QDate(2024, 3, 10), QTime(3, 15)},
        {"Australia/Lord_Howe", "Sun Oct  6 02:10:00 2024", QDate(2024, 10, 6), QTime(2, 40)},
        {"UTC", "Sun Mar 31 02:30:00 2024", QDate(2024, 3, 31), QTime(2, 30)},
    };
    for (const auto &c : cases) {
        const ScopedTimeZone zone(c.zone);
        // Every stamp here has all its fields, so the current time only has to be valid in each
        // zone; midsummer is used for it.
        const QDateTime summer(QDate(2024, 7, 1), QTime(12, 0), Qt::LocalTime);
        const QString body = QStringLiteral("{ts:%1,snr:[{lo:0,snr:45,snr:45,snr:45,snr:45,snr:45,snr:45")
                                 .arg(QLatin1String(c.stamp));
        const QList<SnrClass> samples = SnrParser::parse(body, summer);
        ASSERT_EQ(samples.size(), 1) << c.zone << " " << c.stamp;
        ASSERT_TRUE(samples[0].dt.has_value()) << c.zone << " " << c.stamp;
        EXPECT_EQ(samples[0].dt->date(), c.date) << c.zone << " " << c.stamp;
        EXPECT_EQ(samples[0].dt->time(), c.time) << c.zone << " " << c.stamp;
        // Also compares the whole value, so a different offset for the same clock reading would
        // fail.
        EXPECT_EQ(*samples[0].dt, QDateTime(c.date, c.time, Qt::LocalTime)) << c.zone << " " << c.stamp;
    }
}
