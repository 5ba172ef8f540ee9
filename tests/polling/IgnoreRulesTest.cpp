/*
 * Tests the ignore rules on three levels. prefixMatches compares an address prefix, parseLine
 * turns one line into a low-high range, and rules turns a whole text into ranges that KHzRangeSet
 * tests a frequency against. IgnoreFile reads the rules file from a path given by a callback, and
 * only re-reads it when lookAgain is called; holds then answers from what that look saw.
 * shouldIgnore ignores an entry when either the prefix or a range matches.
 */
#include "polling/IgnoreFile.h"
#include "polling/IgnoreRules.h"
#include "polling/KHzRangeSet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct PrefixCase
{
    const char *prefix;
    const char *address;
    bool matches;
};

TEST(IgnoreRulesPrefix, MatchesOnlyLeadingText)
{
    // An empty prefix never matches, and the prefix must match the leading text exactly, blanks
    // and letter case included.
    const PrefixCase cases[] = {
        {"192.0.", "192.0.2.5", true},
        {"192.0.", "192.1.2.5", false},
        {"192.0.", "10.192.0.1", false},
        {"", "192.0.2.5", false},
        {"", "", false},
        {"192.0. ", "192.0.2.5", false},   // a trailing blank must be there too
        {"192.0.2.55", "192.0.2.5", false}, // longer than the address
        {"192.0.2.5", "192.0.2.5", true},
        {"abc", "ABC.example", false},     // letter case counts
    };
    // Each case failing prints its prefix and address.
    for (const auto &c : cases)
        EXPECT_EQ(IgnoreRules::prefixMatches(QString::fromUtf8(c.prefix), QString::fromUtf8(c.address)), c.matches)
            << c.prefix << " / " << c.address;
}

struct LineCase
{
    const char *line;
    bool isRule;
    double low;
    double high;
};

TEST(IgnoreRulesLine, OnlyLinesWithOneDashAreRules)
{
    // A line is a rule only with exactly one dash. Each side is trimmed, and a side that is no
    // number counts as 0, so "7000-" gives 7000 to 0 and "low-high" gives 0 to 0. Reversed bounds
    // are kept as written.
    const LineCase cases[] = {
        {"7000-7300", true, 7000, 7300},
        {"7300-7000", true, 7300, 7000},
        {"7000.5-7001.5", true, 7000.5, 7001.5},
        {" 7000 - 7300 ", true, 7000, 7300},
        {"7000-", true, 7000, 0},
        {"-7300", true, 0, 7300},
        {"low-high", true, 0, 0},
        {"7000-7300-7400", false, 0, 0},
        {"7000", false, 0, 0},
        {"", false, 0, 0},
        {"a comment line", false, 0, 0},
        {"--", false, 0, 0},
    };
    for (const auto &c : cases) {
        const auto range = IgnoreRules::parseLine(QString::fromUtf8(c.line));
        // ASSERT stops at the first line whose kind is wrong, so the bounds are read only when a
        // range exists.
        ASSERT_EQ(range.has_value(), c.isRule) << c.line;
        if (range) {
            EXPECT_DOUBLE_EQ(range->low, c.low) << c.line;
            EXPECT_DOUBLE_EQ(range->high, c.high) << c.line;
        }
    }
}

struct TextCase
{
    const char *text;
    double kHz;
    bool ignored;
};

TEST(IgnoreRulesText, FirstMatchingRangeOfAnyLineIgnores)
{
    // Bounds are inclusive, and a reversed range holds nothing: "7300-7000" misses 7100, and
    // "7000-" (7000 to 0) misses even 7000. "-7300" covers 0 to 7300, so 0 and 5000 are ignored.
    // Lines split at newlines only: a lone carriage return leaves one line with two dashes, so no
    // rule. Text that is not a rule is skipped.
    const TextCase cases[] = {
        {"7000-7300", 7000, true},
        {"7000-7300", 7300, true},
        {"7000-7300", 6999.999, false},
        {"7000-7300", 7300.001, false},
        {"7300-7000", 7100, false},
        {"7100", 7100, false},
        {"7000-7100-7200", 7100, false},
        {"7000-", 7000, false},
        {"7000-", 0, false},
        {"-7300", 0, true},
        {"-7300", 5000, true},
        {"low-high", 0, true},
        {"low-high", 1, false},
        {"7000.5-7001.5", 7001, true},
        {"7000.5-7001.5", 7000, false},
        {"notes without ranges\n14000-14350\n", 14100, true},
        {"notes\n\n3500-3800\n7000-7300", 7200, true},
        {"3500-3800\n7000-7300\n", 10000, false},
        {"3500-3800\r\n7000-7300\r\n", 7300, true},        // a carriage return after the number is harmless
        {"3500-3800\r7000-7300", 7100, false},             // one line with two dashes
        {"3500-3800\r7000-7300", 3600, false},
        {"\xEF\xBB\xBF" "7000-7300", 7000, true},           // byte-order mark at the start
        {"\xEF\xBB\xBF" "7000-7300", 0, false},
        {"", 0, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KHzRangeSet(IgnoreRules::rules(QString::fromUtf8(c.text))).contains(c.kHz), c.ignored)
            << c.text << " @ " << c.kHz;
}

class IgnoreRulesFile : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // The rules file lives in a fresh temporary folder for each test.
    QString path() const { return dir.filePath(QString::fromLatin1(IgnoreRules::fileName)); }
    // dir is declared before file, so the folder exists when the callback is stored.
    IgnoreFile file{[this] { return path(); }};

    // A test as the first one after a polling tick makes it.
    bool ignores(double kHz)
    {
        // Without lookAgain, holds would answer from the previous look.
        file.lookAgain();
        return file.holds(kHz);
    }

    void write(const QByteArray &content) const
    {
        // This local QFile hides the fixture's IgnoreFile member.
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
};

TEST_F(IgnoreRulesFile, EachLookSeesTheFileAsItIsThen)
{
    // With no file nothing is ignored; each later rewrite counts only after the next look.
    EXPECT_FALSE(ignores(7100));
    write("7000-7300\n");
    EXPECT_TRUE(ignores(7100));
    write("14000-14350\n");
    EXPECT_FALSE(ignores(7100));
    EXPECT_TRUE(ignores(14000));
    QFile::remove(path());
    EXPECT_FALSE(ignores(14000));
}

TEST_F(IgnoreRulesFile, UnreadableFilesIgnoreNothing)
{
    // An empty path; holds answers without any look.
    IgnoreFile nowhere([] { return QString(); });
    EXPECT_FALSE(nowhere.holds(0));

    // A folder in place of the file ignores nothing.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromLatin1(IgnoreRules::fileName)));
    EXPECT_FALSE(ignores(0));
    ASSERT_TRUE(QDir(dir.path()).rmdir(QString::fromLatin1(IgnoreRules::fileName)));

    write("0-100000\n");
    // With all permissions removed the file cannot be read, so even a range covering everything
    // must not apply.
    ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::Permissions()));
    QFile probe(path());
    if (!probe.open(QIODevice::ReadOnly)) // root reads anything; then this case proves nothing
        EXPECT_FALSE(ignores(7000));
    // Owner read and write are given back.
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(IgnoreRulesFile, OversizedFileIgnoresNothing)
{
    QByteArray big("0-100000\n");
    // The padding alone is maxFileBytes, so the file is 9 bytes over the limit. It is rejected
    // whole, not cut, and the leading rule is dropped with it.
    big.append(QByteArray(IgnoreRules::maxFileBytes, '#'));
    write(big);
    EXPECT_FALSE(ignores(7000));
    write("0-100000\n");
    // The same rule within the limit is read again.
    EXPECT_TRUE(ignores(7000));
}

TEST_F(IgnoreRulesFile, PrefixAndRangesActIndependently)
{
    write("7000-7300\n");
    const QString prefix = QStringLiteral("192.0.");
    // The prefix alone ignores: 14000 is outside the range.
    EXPECT_TRUE(IgnoreRules::shouldIgnore(prefix, u"192.0.2.5", 14000, file));
    // The range alone ignores an address that lacks the prefix.
    EXPECT_TRUE(IgnoreRules::shouldIgnore(prefix, u"198.51.100.7", 7100, file));
    EXPECT_FALSE(IgnoreRules::shouldIgnore(prefix, u"198.51.100.7", 14000, file));
    // An empty prefix matches nothing, and 14000 lies outside every range.
    EXPECT_FALSE(IgnoreRules::shouldIgnore(QString(), u"192.0.2.5", 14000, file));
    QFile::remove(path());
    // Once the file is gone and looked at again, only the prefix can ignore.
    file.lookAgain(); // the next polling tick
    EXPECT_TRUE(IgnoreRules::shouldIgnore(prefix, u"192.0.2.5", 7100, file));
    EXPECT_FALSE(IgnoreRules::shouldIgnore(prefix, u"198.51.100.7", 7100, file));
}

} // namespace
