/*
 * Checks the directory page parser by feeding it a page line by line. forEachLine splits the bytes
 * at line feeds, and processLine, called for each line on one parser, remembers a name from a
 * 'cl-name' line and returns an entry only from the link on the line right after it. A table of
 * pages covers line ends, broken markers, port forms and text encodings. Further tests check the
 * split itself, that empty lines hold no heap, that long names are cut and too-long hosts are
 * refused and counted, and the parser's state after a name line.
 */
#include "dxlabels/DirectoryPageParser.h"
#include "support/HeapInUse.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

// Keeps one parser across lines, so a name line affects the next call; only lines that complete an
// entry add to the list, in page order.
QList<DirectoryEntry> parse(const QByteArray &page)
{
    DirectoryPageParser parser;
    QList<DirectoryEntry> entries;
    DirectoryPageParser::forEachLine(page, [&](QByteArrayView line) {
        if (const auto entry = parser.processLine(line))
            entries.append(*entry);
    });
    return entries;
}

// One row of the table: the text printed as the case name, the raw page, and the entries expected
// in order.
struct PageCase
{
    const char *what;
    QByteArray page;
    QList<DirectoryEntry> expected;
};

// Lets gtest print a case by its description rather than by its page bytes.
void PrintTo(const PageCase &c, std::ostream *os)
{
    *os << c.what;
}

class DirectoryPageParserCases : public ::testing::TestWithParam<PageCase>
{
};

TEST_P(DirectoryPageParserCases, GivesTheListedReceivers)
{
    EXPECT_EQ(parse(GetParam().page), GetParam().expected);
}

// The name and link pair used in most cases; together they give alpha.
const QByteArray nameLine = "<span class='cl-name'>Alpha SDR</span>";
const QByteArray linkLine = "<a href='http://alpha.example:8073'>link</a>";
const DirectoryEntry alpha{QStringLiteral("Alpha SDR"), QStringLiteral("alpha.example"), 8073};

// Pages are built by joining byte arrays, so escapes such as \xc3\xbc reach the parser as raw
// bytes. The cases show that the line after a name line is taken as its link line even when it is
// another name line. They also show that the port is read as digits with no range check: 73609
// stays 73609, and 'abc' gives 0.
INSTANTIATE_TEST_SUITE_P(
    Lines, DirectoryPageParserCases,
    ::testing::Values(
        PageCase{"name line then link line", nameLine + "\n" + linkLine + "\n", {alpha}},
        PageCase{"CR LF line ends give the same entries",
                 nameLine + "\r\n" + linkLine + "\r\n", {alpha}},
        PageCase{"last line without a line feed counts", nameLine + "\n" + linkLine, {alpha}},
        PageCase{"name line followed by a line without a link: none, then next name is read",
                 nameLine + "\n<p>nothing</p>\n" + nameLine + "\n" + linkLine, {alpha}},
        PageCase{"two name lines in a row: the second is consumed as the link line",
                 nameLine + "\n" + nameLine + "\n" + linkLine, {}},
        PageCase{"a link on the name line itself is not read",
                 nameLine + "<a href='http://other.example:8074'>\n" + linkLine, {alpha}},
        PageCase{"a link on the name line and none on the next gives nothing",
                 nameLine + "<a href='http://other.example:8074'>\n<p></p>", {}},
        PageCase{"marker without a closing span is ignored and a name still awaited",
                 "<span class='cl-name'>Broken\n" + nameLine + "\n" + linkLine, {alpha}},
        PageCase{"empty name when the span ends right after the skipped byte",
                 "<span class='cl-name'></span>\n" + linkLine,
                 {DirectoryEntry{QString(), QStringLiteral("alpha.example"), 8073}}},
        PageCase{"marker at the end of the line gives no name",
                 "<span class='cl-name'\n" + linkLine, {}},
        PageCase{"port followed by a slash",
                 nameLine + "\n<a href='http://alpha.example:8073/'>", {alpha}},
        PageCase{"host alone gives no entry", nameLine + "\n<a href='http://alpha.example'>", {}},
        PageCase{"host and slash give no entry",
                 nameLine + "\n<a href='http://alpha.example/'>", {}},
        PageCase{"IPv6 literal (several colons) gives no entry",
                 nameLine + "\n<a href='http://[::1]:8073'>", {}},
        PageCase{"link without a closing quote gives no entry",
                 nameLine + "\n<a href='http://alpha.example:8073", {}},
        PageCase{"port text without digits is listed with port 0",
                 nameLine + "\n<a href='http://alpha.example:abc'>",
                 {DirectoryEntry{QStringLiteral("Alpha SDR"), QStringLiteral("alpha.example"), 0}}},
        PageCase{"port 0 is listed", nameLine + "\n<a href='http://alpha.example:0'>",
                 {DirectoryEntry{QStringLiteral("Alpha SDR"), QStringLiteral("alpha.example"), 0}}},
        PageCase{"port above 65535 is listed as read, not wrapped",
                 nameLine + "\n<a href='http://alpha.example:73609'>",
                 {DirectoryEntry{QStringLiteral("Alpha SDR"), QStringLiteral("alpha.example"), 73609}}},
        PageCase{"highest port is kept",
                 nameLine + "\n<a href='http://alpha.example:65535'>",
                 {DirectoryEntry{QStringLiteral("Alpha SDR"), QStringLiteral("alpha.example"), 65535}}},
        PageCase{"name is UTF-8 and kept untrimmed with its entities",
                 "<td class='cl-name'> Z\xc3\xbcrich &amp; more </span>\n" + linkLine,
                 {DirectoryEntry{QStringLiteral(" Z\u00fcrich &amp; more "),
                                 QStringLiteral("alpha.example"), 8073}}},
        PageCase{"host is Mac Roman text",
                 nameLine + "\n<a href='http://caf\x8e.example:8073'>",
                 {DirectoryEntry{QStringLiteral("Alpha SDR"), QStringLiteral("caf\u00e9.example"), 8073}}},
        PageCase{"duplicates stay, in page order",
                 nameLine + "\n" + linkLine + "\n<i>x</i>\n" + nameLine + "\n" + linkLine,
                 {alpha, alpha}},
        PageCase{"empty page", "", {}}));

// A trailing line feed yields a last empty line, and the CR stays on its line: "a\r\n\nb\n" gives
// the four lines "a\r", "", "b" and "".
TEST(DirectoryPageParser, SplitsAtEveryLineFeedKeepingCarriageReturns)
{
    QList<QByteArray> lines;
    DirectoryPageParser::forEachLine("a\r\n\nb\n", [&](QByteArrayView line) { lines.append(line.toByteArray()); });
    const QList<QByteArray> expected{"a\r", "", "b", ""};
    EXPECT_EQ(lines, expected);
}

// A page of nothing but line feeds holds no more than its own bytes while
// it is read: lines are neither copied nor gathered first.
TEST(DirectoryPageParser, EmptyLinesHoldNoMemoryWhileRead)
{
    // A million line feeds give a million and one empty lines, the last one after the final feed.
    const QByteArray page(1'000'000, '\n');
    DirectoryPageParser parser;
    qsizetype lines = 0;
    qint64 mostHeld = 0;
    const qint64 before = heapBytesInUse();
    DirectoryPageParser::forEachLine(page, [&](QByteArrayView line) {
        if (lines++ % 1024 == 0)
            mostHeld = qMax(mostHeld, heapBytesInUse() - before);
        EXPECT_FALSE(parser.processLine(line));
    });
    EXPECT_EQ(lines, page.size() + 1);
    // The bound is a tenth of the page, 100000 bytes; gathering the lines before parsing them
    // would exceed it.
    EXPECT_LT(mostHeld, page.size() / 10) << "bytes held while reading a page of " << page.size() << " line feeds";
}

// The name is cut as it is read, so the parser never holds the long one;
// a host too long to be one is not listed, and counted.
TEST(DirectoryPageParser, LongNameIsCutAndTooLongHostRefused)
{
    // 8 MiB of 'n' after "Far " makes 8388612 characters, the count shown in the mark; the kept
    // part is "Far " plus 1020 'n', 1024 characters in all.
    const QByteArray name = "Far " + QByteArray(8 * 1024 * 1024, 'n');
    const QByteArray longest(DirectoryEntry::maxHostCharacters, 'h');
    DirectoryPageParser parser;
    EXPECT_FALSE(parser.processLine("<span class='cl-name'>" + name + "</span>"));
    EXPECT_EQ(parser.tempName, QStringLiteral("Far ") + QString(1020, u'n') + QStringLiteral("... (8388612 characters)"));
    // A host of exactly maxHostCharacters is accepted and takes the cut name kept from the
    // previous line.
    const auto entry = parser.processLine("<a href='http://" + longest + ":8073'>");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, parser.tempName);
    EXPECT_EQ(entry->url, QString::fromLatin1(longest));
    EXPECT_EQ(parser.refusedEntries(), 0);
    // A host one character over the limit and a multi-megabyte host are both refused; each needs a
    // name line before it so that its link line is read at all. Each refusal returns no entry and
    // adds one to refusedEntries, giving 2.
    for (const QByteArray &host : {longest + "h", QByteArray(8 * 1024 * 1024, 'h')}) {
        EXPECT_FALSE(parser.processLine(nameLine));
        EXPECT_FALSE(parser.processLine("<a href='http://" + host + ":8073'>"));
    }
    EXPECT_EQ(parser.refusedEntries(), 2);
}

TEST(DirectoryPageParser, StateFollowsNameAndLinkLines)
{
    // Reads the parser's fields directly: a name line sets nextLineIsURL, and the line after it
    // clears it even when that line holds no link.
    DirectoryPageParser parser;
    EXPECT_FALSE(parser.processLine(nameLine));
    EXPECT_TRUE(parser.nextLineIsURL);
    EXPECT_EQ(parser.tempName, QStringLiteral("Alpha SDR"));
    EXPECT_FALSE(parser.processLine("nothing here"));
    EXPECT_FALSE(parser.nextLineIsURL);
}

} // namespace
