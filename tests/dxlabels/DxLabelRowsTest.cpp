/*
 * Checks DxLabelRows, which turns a receiver's JSON list of labels into twelve-column text rows
 * for the label list. parse takes the message text and the mode and type name tables, and gives
 * the rows, the label count, the refused labels and the text encoding found. messageText decodes
 * raw bytes, numberText writes a frequency in plain decimals, and compareCells orders the numeric
 * columns. Bad input keeps the rows read before it, and a label with a text over maxTextCharacters
 * is refused while the rest are read on.
 */
#include "dxlabels/DxLabelRows.h"

#include <gtest/gtest.h>

namespace {

using namespace DxLabelRows;

// Every test parses with the same tables the pop-ups use.
ParsedLabels parseText(const QString &text)
{
    return parse(text, modeNames(), typeNames());
}

TEST(DxLabelRows, TablesMatchThePopUps)
{
    EXPECT_EQ(modeNames().size(), 15);
    EXPECT_EQ(modeNames().front(), "AM");
    EXPECT_EQ(modeNames().back(), "SAS");
    EXPECT_EQ(typeNames(), QStringList({"Active", "Watch", "Sub Band", "DGPS", "Special", "Interf", "Masked"}));
    EXPECT_EQ(headings().size(), columnCount);
    EXPECT_EQ(columnWidths(), "50,70,70,*,50,50,50,100,70,50,*,70");
}

TEST(DxLabelRows, FullLabelFillsEveryColumnInListOrder)
{
    // Texts are percent-decoded (%20 to a space, %3B to ';'), b=18 gives USB and Watch, and the
    // columns follow the list's order, not the JSON's.
    const auto parsed = parseText(R"([{"g":12,"f":7050.5,"lo":-100,"hi":2800,"o":5,"b":18,"i":"Radio%20One",)"
                                  R"("n":"a%3Bnote","p":"x%2Fy","ts":1700000000,"tg":3}])");
    ASSERT_EQ(parsed.count, 1);
    ASSERT_EQ(parsed.rows.size(), 1);
    EXPECT_EQ(parsed.rows[0], QStringList({"12", "7050.5", "USB", "Radio One", "-100", "2800", "5", "Watch",
                                           "1700000000", "3", "a;note", "x/y"}));
}

TEST(DxLabelRows, MissingKeysGiveZerosAndEmptyTexts)
{
    const auto parsed = parseText(R"([{"g":4,"f":14074}])");
    ASSERT_EQ(parsed.rows.size(), 1);
    // A label with only g and f gets zeros for its numbers and empty texts, and flags 0 give AM
    // and Active.
    EXPECT_EQ(parsed.rows[0], QStringList({"4", "14074", "AM", "", "0", "0", "0", "Active", "0", "0", "", ""}));
}

TEST(DxLabelRows, FlagsGiveModeAndTypeNames)
{
    const struct {
        int flags;
        QString mode, type;
    } cases[] = {
        {31, "???", "Watch"}, {112, "AM", "???"}, {256, "AM", "Active"}, {-1, "???", "???"}, {0x62, "USB", "Masked"},
    };
    for (const auto &c : cases) {
        const auto parsed = parseText(QStringLiteral(R"([{"g":1,"f":1,"b":%1}])").arg(c.flags));
        ASSERT_EQ(parsed.rows.size(), 1) << c.flags;
        EXPECT_EQ(parsed.rows[0][Mode], c.mode) << c.flags;
        EXPECT_EQ(parsed.rows[0][Type], c.type) << c.flags;
    }
}

TEST(DxLabelRows, BadInputKeepsTheRowsBeforeIt)
{
    const struct {
        const char *text;
        std::optional<qsizetype> count;
        int rows;
    } cases[] = {
        {"[]", 0, 0},
        {"not json", std::nullopt, 0},
        {R"({"g":1})", std::nullopt, 0},
        {R"([{"g":1,"f":2},5,{"g":3}])", 3, 1},
        {R"([{"g":1},{"g":"two"},{"g":3}])", 3, 1},
        {R"([{"g":1},{"i":7},{"g":3}])", 3, 1},
        {R"([{"g":1},{"g":2}])", 2, 2},
        {"[{\"g\":1}", std::nullopt, 0},
    };
    // count is absent when the text is not a complete JSON array; otherwise it is the number of
    // elements. Rows stop at the first element that is not a label of the expected form, so three
    // elements can give a single row.
    for (const auto &c : cases) {
        const auto parsed = parseText(QString::fromLatin1(c.text));
        EXPECT_EQ(parsed.count, c.count) << c.text;
        EXPECT_EQ(parsed.rows.size(), c.rows) << c.text;
    }
}

TEST(DxLabelRows, FrequencyTextIsPlainDecimal)
{
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {7050, "7050"}, {14074.1, "14074.1"}, {0.001, "0.001"}, {-3, "-3"}, {1e20, "100000000000000000000"},
        {30000.25, "30000.25"},
    };
    // Large values are written in full, 1e20 as 21 digits, with no exponent and no trailing zeros.
    for (const auto &c : cases)
        EXPECT_EQ(numberText(c.value), QString::fromLatin1(c.text)) << c.value;
}

TEST(DxLabelRows, NumericColumnsCompareAsNumbersTextColumnsAreLeftToTheList)
{
    // Numeric columns compare as numbers, so 7050 comes before 14074 although it would sort after
    // it as text; 3 and 3.0 are equal, and -5 sorts before the non-number "abc".
    EXPECT_EQ(compareCells(Freq, "7050", "14074"), -1);
    EXPECT_EQ(compareCells(Freq, "14074", "7050"), 1);
    EXPECT_EQ(compareCells(Gid, "3", "3.0"), 0);
    EXPECT_EQ(compareCells(Low, "-5", "abc"), -1);
    // Giving no value for a text column leaves the comparison to the list.
    for (const int column : {Mode, Name, Type, Notes, Params})
        EXPECT_FALSE(compareCells(column, "b", "a").has_value()) << column;
    for (const int column : {Gid, Freq, Low, High, Offset, Timestamp, Tag})
        EXPECT_TRUE(compareCells(column, "b", "a").has_value()) << column;
}

TEST(DxLabelRows, NonAsciiBytesOfTheMessageAreReadAsUtf8)
{
    // The label text carries the message's bytes one per character.
    const QByteArray utf8 = QString::fromUtf8("[{\"g\":1,\"i\":\"K\xC3\xB6ln\"}]").toUtf8();
    // Each UTF-8 byte becomes one Latin-1 character here, as in a message, and parse still gives
    // Köln.
    const auto parsed = parseText(QString::fromLatin1(utf8));
    ASSERT_EQ(parsed.rows.size(), 1);
    EXPECT_EQ(parsed.rows[0][Name], QString::fromUtf8("K\xC3\xB6ln"));
}

TEST(DxLabelRows, MessageBytesAreUtf8ElseLatin1AndABadByteCostsItsCharacterOnly)
{
    const struct {
        QByteArray bytes;
        QString text;
        TextEncoding encoding;
    } cases[] = {
        {"plain", u"plain"_qs, TextEncoding::Utf8},
        {"K\xC3\xB6ln \xF0\x9F\x93\xBB", QString::fromUtf8("K\xC3\xB6ln \xF0\x9F\x93\xBB"), TextEncoding::Utf8},
        // Latin-1 from a receiver that writes it: no UTF-8 sequence anywhere.
        {"Caf\xE9 \xA0x", u"Caf\u00E9 \u00A0x"_qs, TextEncoding::Latin1},
        {"\xC0\xAF", u"\u00C0\u00AF"_qs, TextEncoding::Latin1},                 // overlong
        {"\xED\xA0\x80", u"\u00ED\u00A0\u0080"_qs, TextEncoding::Latin1},     // surrogate
        {"\xF4\x90\x80\x80", u"\u00F4\u0090\u0080\u0080"_qs, TextEncoding::Latin1}, // past U+10FFFF
        // UTF-8 with one stray byte: only that byte is lost.
        {"\xC3\xB6 \xA0 \xC3\xB6", u"\u00F6 \uFFFD \u00F6"_qs, TextEncoding::Utf8WithReplacements},
        {"\xC3\xB6\xE2\x82", u"\u00F6\uFFFD\uFFFD"_qs, TextEncoding::Utf8WithReplacements}, // cut short
    };
    // A message is read as Latin-1 only when it holds no valid UTF-8 sequence; when some UTF-8 is
    // valid, each stray byte on its own becomes U+FFFD.
    for (const auto &c : cases) {
        // Starts from Utf8 so each case shows messageText setting the encoding it found.
        TextEncoding encoding = TextEncoding::Utf8;
        EXPECT_EQ(messageText(c.bytes, &encoding), c.text) << c.bytes.toHex().toStdString();
        EXPECT_EQ(encoding, c.encoding) << c.bytes.toHex().toStdString();
    }
}

TEST(DxLabelRows, OneNonUtf8ByteKeepsEveryLabel)
{
    const QByteArray bytes = "[{\"g\":1,\"i\":\"One\"},{\"g\":2,\"i\":\"No\xA0Name\"},{\"g\":3,\"i\":\"Three\"}]";
    // A single 0xA0 with no UTF-8 anywhere makes the whole message Latin-1, so all three labels
    // stay and that byte reads as a no-break space.
    const auto parsed = parseText(QString::fromLatin1(bytes));
    ASSERT_EQ(parsed.count, 3);
    ASSERT_EQ(parsed.rows.size(), 3);
    EXPECT_EQ(parsed.rows[1][Name], u"No\u00A0Name"_qs);
    EXPECT_EQ(parsed.encoding, TextEncoding::Latin1);
}


// A text longer than the bound keeps its label out of the rows, and the
// labels after it are read on.
TEST(DxLabelRows, LabelWithATooLongTextIsRefusedAndTheRestRead)
{
    // A text of exactly maxTextCharacters, 4096, is kept; one character more refuses its label.
    const QString longest(maxTextCharacters, QLatin1Char('a'));
    const QString tooLong = longest + QLatin1Char('a');
    const auto parsed = parseText(QStringLiteral(R"([{"g":1,"f":7000,"i":"%1"},{"g":2,"f":7001,"n":"%2"},)"
                                                 R"({"g":3,"f":7002,"p":"%2"},{"g":4,"f":7003,"i":"%2"},)"
                                                 R"({"g":5,"f":7004}])")
                                      .arg(longest, tooLong));
    // count still includes the three refused labels, while rows holds only labels 1 and 5.
    EXPECT_EQ(parsed.count, 5);
    ASSERT_EQ(parsed.rows.size(), 2);
    EXPECT_EQ(parsed.rows[0].at(Gid), "1");
    EXPECT_EQ(parsed.rows[0].at(Name), longest);
    EXPECT_EQ(parsed.rows[1].at(Gid), "5");
    // Refusals come in label order and name the field: notes, then params, then name.
    ASSERT_EQ(parsed.refused.size(), 3);
    EXPECT_EQ(refusedText(parsed.refused[0]), "Label 2 not listed: 4097 characters in its notes, more than 4096");
    EXPECT_EQ(refusedText(parsed.refused[1]), "Label 3 not listed: 4097 characters in its params, more than 4096");
    EXPECT_EQ(refusedText(parsed.refused[2]), "Label 4 not listed: 4097 characters in its name, more than 4096");
}

} // namespace
