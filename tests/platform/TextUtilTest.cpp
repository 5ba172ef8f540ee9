/*
 * Pins down how TextUtil reads numbers, truncates to integers, flattens control characters and
 * shortens long text, and how TimeValue counts seconds from 1904. Every toNumber table is run
 * through both the QString and the QByteArrayView overloads, so the two must agree case by case.
 */
#include "platform/TextUtil.h"
#include "platform/TimeValue.h"
#include "support/CommaDecimalLocale.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

TEST(TextUtil, ToNumberReadsTheLeadingDecimalNumber)
{
    // Only a leading decimal number is read. "1e" gives 1 because an incomplete exponent is not
    // taken, and a trailing "\r" is ignored. Hex, "inf" and the overflowing "1e999" all give 0.
    const struct {
        const char *text;
        double value;
    } cases[] = {
        {"8073", 8073},   {"  12.5kHz", 12.5}, {"-2.5", -2.5}, {"+7", 7},
        {"1e3", 1000},    {"1e", 1},           {"abc", 0},     {"", 0},
        {".5", 0.5},      {"-", 0},            {"0x10", 0},    {"inf", 0},
        {"125.8\r", 125.8}, {"1e999", 0},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(TextUtil::toNumber(QString::fromLatin1(c.text)), c.value) << c.text;
        EXPECT_DOUBLE_EQ(TextUtil::toNumber(QByteArrayView(c.text)), c.value) << c.text;
    }
}

// Qt sets the C library's locale from the user's environment; a German user
// must read the same numbers as everyone else.
TEST(TextUtil, ToNumberReadsAPointUnderACommaDecimalLocale)
{
    // The helper switches to a comma-decimal locale for its lifetime. When the system has none,
    // the test is skipped rather than passed silently.
    const CommaDecimalLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no comma-decimal locale: " << comma.description().toStdString();
    // A point is still the decimal separator here. "7000,5" reads 7000, because the comma ends the
    // number.
    const struct {
        const char *text;
        double value;
    } cases[] = {
        {"7300.001", 7300.001}, {"7500.5", 7500.5}, {"-2.25", -2.25}, {"+0.5", 0.5},
        {".75", 0.75},          {"1.5e3", 1500},    {"7000,5", 7000}, {"12.5kHz", 12.5},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(TextUtil::toNumber(QString::fromLatin1(c.text)), c.value)
            << c.text << " under " << comma.description().toStdString();
        EXPECT_DOUBLE_EQ(TextUtil::toNumber(QByteArrayView(c.text)), c.value) << c.text;
    }
    // The string overload of toInteger reads the number first, then truncates: "125.8" gives 125.
    EXPECT_EQ(TextUtil::toInteger(QStringLiteral("125.8")), 125);
}

TEST(TextUtil, ToIntegerTruncatesTowardZeroAndClamps)
{
    // Truncation goes toward zero, so -2.5 gives -2, not -3. Values beyond qint64 clamp to its
    // limits, and NaN gives 0.
    EXPECT_EQ(TextUtil::toInteger(125.8), 125);
    EXPECT_EQ(TextUtil::toInteger(-2.5), -2);
    EXPECT_EQ(TextUtil::toInteger(1e300), std::numeric_limits<qint64>::max());
    EXPECT_EQ(TextUtil::toInteger(-1e300), std::numeric_limits<qint64>::min());
    EXPECT_EQ(TextUtil::toInteger(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(TextUtil::toInteger(QStringLiteral("42 users")), 42);
}

TEST(TextUtil, SingleLineTurnsEachControlCharacterIntoOneBlank)
{
    // "\r\n" becomes two blanks, so each control character maps to exactly one blank. DEL (0x7F)
    // and non-ASCII letters pass through unchanged.
    const std::pair<QString, QString> cases[] = {
        {"plain text", "plain text"},
        {"a\r\nb", "a  b"},
        {"tab\there", "tab here"},
        {QString("nul") + QChar(0) + "x" + QChar(0x1F), "nul x "},
        {QString::fromUtf8("M\xC3\xBCnchen\x7F"), QString::fromUtf8("M\xC3\xBCnchen\x7F")},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(TextUtil::singleLine(in), out) << in.toStdString();
}

TEST(TimeValue, CountsFrom1904)
{
    const QDateTime unixEpoch = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    // 2082844800 is 66 years of 365 days plus 17 leap days: 24107 days times 86400 seconds.
    EXPECT_DOUBLE_EQ(TimeValue::fromDateTime(unixEpoch), 2082844800.0);
    EXPECT_EQ(TimeValue::toDateTime(2082844800.0 + 60), unixEpoch.addSecs(60));
}

TEST(TextUtil, ShortenedKeepsTheStartAndSaysHowLongTheTextWas)
{
    // The result keeps the first `shown` UTF-16 units and adds "... (N characters)", where N is
    // the full size(). Text no longer than `shown` comes back unchanged. In "ab", a surrogate
    // pair, "c" (5 units), a cut at 3 would split the pair, so only "ab" is kept.
    const struct {
        QString text;
        qsizetype shown;
        QString expected;
    } cases[] = {
        {QStringLiteral("short"), 5, QStringLiteral("short")},
        {QStringLiteral("longer"), 5, QStringLiteral("longe... (6 characters)")},
        {QString(4000000, u'9'), 3, QStringLiteral("999... (4000000 characters)")},
        {QString(), 0, QString()},
        // A character of two UTF-16 units is kept whole or not at all.
        {QString::fromUtf8("ab\xF0\x9F\x93\xBB" "c"), 3, QStringLiteral("ab... (5 characters)")},
        {QString::fromUtf8("ab\xF0\x9F\x93\xBB" "c"), 4, QString::fromUtf8("ab\xF0\x9F\x93\xBB... (5 characters)")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TextUtil::shortened(c.text, c.shown), c.expected) << c.text.size();
}
