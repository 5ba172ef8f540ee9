/*
 * Tests how a users-page reply is split into bracketed lines, read into channel entries and
 * formatted for display. The helper `object` turns JSON text into an object, and `read` runs
 * `readEntry` on it, failing the test when the entry is refused. Each test then checks a
 * `ChannelEntry` field or a text built from one, such as the tab row, the frequency key, the user
 * text or the kHz text.
 */
#include "polling/UsersPage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using UsersPage::ChannelEntry;

namespace {

// Text that is not valid JSON, or whose top level is not an object, yields an empty object, which
// reads like an entry with every key absent.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Keys missing from the JSON leave this default-built entry's values in place; a refusal still
// returns the entry, after the test has failed with its problem text.
ChannelEntry read(const char *json)
{
    ChannelEntry entry;
    QString problem;
    EXPECT_TRUE(UsersPage::readEntry(object(json), entry, &problem)) << problem.toStdString();
    return entry;
}

} // namespace

TEST(UsersPageLines, KeepsOnlyLinesEnclosedInBrackets)
{
    struct Case {
        const char *body;
        QStringList lines;
    };
    // A line is kept only when its first character is '[' and its last is ']'. A CR LF line ends
    // in '\r', an array spread over lines has neither end, and a leading space or letter
    // disqualifies; the text between the brackets is not checked.
    const Case cases[] = {
        {"[{\"i\":0}]\n", {"[{\"i\":0}]"}},
        {"[{\"i\":0}]\r\n", {}},
        {"[\n{\"i\":0}\n]\n", {}},
        {"[]\n[1]\nx[]\n [2]\n", {"[]", "[1]"}},
        {"", {}},
        {"[a]", {"[a]"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UsersPage::bracketedLines(QString::fromUtf8(c.body)), c.lines) << c.body;

    // Only the first lines are kept; all are counted.
    qsizetype count = 0;
    // With a limit of 2, "[1]" and "[2]" are returned while all four bracketed lines are counted;
    // "x" and the empty line are not.
    EXPECT_EQ(UsersPage::bracketedLines(QStringLiteral("[1]\nx\n[2]\n[3]\n\n[4]\n"), 2, &count),
              (QStringList{"[1]", "[2]"}));
    EXPECT_EQ(count, 4);
}

TEST(UsersPageEntry, ReadsAndDecodesAllKeys)
{
    // `f` is in Hz and `kHz()` divides by 1000, so 7040000 gives 7040.0; the `n` and `g` values
    // are percent-decoded.
    const ChannelEntry e = read(R"({"i":2,"n":"night%20owl","g":"Lyon%2C%20FR","f":7040000,
        "m":"usb","z":0,"wf":0,"t":"0:01:05","rt":0,"a":"192.0.2.5","e":"","ca":0,"c":"x"})");
    EXPECT_EQ(e.channel, 2);
    EXPECT_EQ(e.name, "night owl");
    EXPECT_EQ(e.location, "Lyon, FR");
    EXPECT_DOUBLE_EQ(e.kHz(), 7040.0);
    EXPECT_EQ(e.mode, "usb");
    EXPECT_EQ(e.connectedTime, "0:01:05");
    EXPECT_EQ(e.address, "192.0.2.5");
    EXPECT_TRUE(e.extension.isEmpty());
    EXPECT_EQ(UsersPage::mainTabRow(e), "RX2: 7040.000 usb (night owl 192.0.2.5, Lyon, FR) 0:01:05 ");
    EXPECT_EQ(UsersPage::frequencyModeKey(e), "7040.000 usb");
    EXPECT_EQ(UsersPage::userText(e), "night owl 192.0.2.5, Lyon, FR");
}

TEST(UsersPageEntry, AbsentKeysGiveZeroAndEmpty)
{
    const ChannelEntry e = read("{}");
    EXPECT_EQ(e.channel, 0);
    EXPECT_FALSE(e.busy());
    // With no frequency, `kHzText(0)` gives ".000", then a space and the empty mode.
    EXPECT_EQ(UsersPage::frequencyModeKey(e), ".000 ");
    // An entry that is not busy shows only its channel label.
    EXPECT_EQ(UsersPage::mainTabRow(e), "RX0:");
    EXPECT_EQ(UsersPage::userText(e), " , ");
}

TEST(UsersPageEntry, UnexpectedValueTypesAreRefused)
{
    // Each value has the wrong JSON type for its key: a string for a number, a number for a
    // string, null, an array, an object or a bool.
    const char *bad[] = {R"({"i":"2"})", R"({"f":"7040000"})", R"({"n":5})", R"({"a":null})",
                         R"({"ca":[1]})", R"({"m":{}})", R"({"t":true})"};
    for (const char *json : bad) {
        ChannelEntry entry;
        // The preset value shows whether anything was written before the refusal.
        entry.channel = 77;
        QString problem;
        EXPECT_FALSE(UsersPage::readEntry(object(json), entry, &problem)) << json;
        EXPECT_FALSE(problem.isEmpty()) << json;
        EXPECT_EQ(entry.channel, 77) << "a refused entry leaves the target alone";
    }
}

TEST(UsersPageEntry, CampersSuffix)
{
    struct Case {
        const char *json;
        const char *row;
    };
    // Only a positive camper count adds a suffix, and a count of one takes the singular.
    const Case cases[] = {
        {R"({"i":5,"ca":2})", "RX5: - 2 Campers"},
        {R"({"i":5,"ca":1})", "RX5: - 1 Camper"},
        {R"({"i":5,"ca":0})", "RX5:"},
        {R"({"i":5,"ca":-3})", "RX5:"},
        {R"({"i":1,"f":14074000,"m":"usb","n":"a","a":"b","g":"c","t":"1:00:00","e":"ext","ca":3})",
         "RX1: 14074.000 usb (a b, c) 1:00:00 ext - 3 Campers"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UsersPage::mainTabRow(read(c.json)), QString::fromUtf8(c.row)) << c.json;
}

TEST(UsersPageFormat, FixedDecimalsHasNoLeadingZero)
{
    EXPECT_EQ(UsersPage::kHzText(7040.0), "7040.000");
    EXPECT_EQ(UsersPage::kHzText(0.0), ".000");
    EXPECT_EQ(UsersPage::kHzText(0.5), ".500");
    EXPECT_EQ(UsersPage::kHzText(-0.25), "-.250");
    EXPECT_EQ(UsersPage::kHzText(7040.0002), "7040.000");
    // Values closer together than the third decimal give the same text.
    EXPECT_EQ(UsersPage::kHzText(7040.0004), UsersPage::kHzText(7040.0002));
    // 2.25 lies halfway between 2.2 and 2.3, so only the length is checked.
    EXPECT_EQ(UsersPage::fixedDecimals(2.25, 1).size(), 3);
    EXPECT_EQ(UsersPage::fixedDecimals(0.4, 1), ".4");
}

TEST(UsersPageFormat, PercentDecoding)
{
    EXPECT_EQ(UsersPage::percentDecoded("a%20b"), "a b");
    EXPECT_EQ(UsersPage::percentDecoded("a+b"), "a+b");
    EXPECT_EQ(UsersPage::percentDecoded("K%C3%B6ln"), QString::fromUtf8("K\xC3\xB6ln"));
    // A '%' without two hex digits after it stays as it is.
    EXPECT_EQ(UsersPage::percentDecoded("100%"), "100%");
    EXPECT_FALSE(UsersPage::percentDecoded("%FF%FE").isNull());
}

// A text past the length kept loses its end, before any percent-decoding,
// and the entry says it was cut; a character outside the basic plane is
// kept whole or not at all.
TEST(UsersPageEntry, LongTextsAreCutToTheLengthKept)
{
    const qsizetype n = UsersPage::maxFieldChars;
    // The name is n-1 'a's, then "%20b"; cut to n characters before decoding, it keeps a lone '%',
    // which then stays literal.
    const QString line = QStringLiteral(R"([{"i":0,"n":"%1","a":"%2","m":"usb","f":7000000},{"i":1,"n":"short"}])")
                             .arg(QString(n - 1, u'a') + QStringLiteral("%20b"), QString(n + 5, u'x'));
    QString problem;
    const std::optional<QJsonArray> channels = UsersPage::readLine(line, &problem);
    ASSERT_TRUE(channels.has_value()) << problem.toStdString();
    ASSERT_EQ(channels->size(), 2);
    ChannelEntry cut;
    ASSERT_TRUE(UsersPage::readEntry(channels->at(0).toObject(), cut, &problem));
    EXPECT_EQ(cut.name, QString(n - 1, u'a') + u'%');
    EXPECT_EQ(cut.address, QString(n, u'x'));
    EXPECT_TRUE(cut.cut);
    ChannelEntry whole;
    ASSERT_TRUE(UsersPage::readEntry(channels->at(1).toObject(), whole, &problem));
    EXPECT_FALSE(whole.cut);

    // This character is two UTF-16 units; placed at n-1 it would straddle the limit, so it is
    // dropped whole.
    const QString radio = QString::fromUtf8("\xF0\x9F\x93\xBB");
    const auto wide = UsersPage::readLine(QStringLiteral(R"([{"a":"%1"}])").arg(QString(n - 1, u'x') + radio), &problem);
    ASSERT_TRUE(wide.has_value());
    ChannelEntry entry;
    ASSERT_TRUE(UsersPage::readEntry(wide->at(0).toObject(), entry, &problem));
    EXPECT_EQ(entry.address, QString(n - 1, u'x'));
}
