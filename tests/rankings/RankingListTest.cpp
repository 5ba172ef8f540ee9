#include "platform/HttpSocket.h"
#include "platform/TextUtil.h"
#include "rankings/RankingList.h"
#include "rankings/RankingRows.h"
#include "rankings/RankingSearch.h"
#include "rankings/WebAddress.h"

#include <gtest/gtest.h>

namespace {

// One receiver entry as the public list writes it.
QString entry(const QString &id, const QString &name, const QString &url, const QString &snr)
{
    return QStringLiteral("{\n\"id\":\"%1\",\n\"name\":\"%2\",\n\"snr\":\"%4\"\n\"url\":\"%3\"\n},\n")
        .arg(id, name, url, snr);
}

QStringList namesOf(const QList<RankedReceiver> &receivers)
{
    QStringList names;
    for (const RankedReceiver &r : receivers)
        names << r.name;
    return names;
}

// A text within its bound shows whole; a longer one shows its start, at most
// `shown` characters (one less where a pair of UTF-16 units would be split),
// then how long it was.
void expectShownCut(const QString &row, const QString &text, qsizetype shown)
{
    if (text.size() <= shown) {
        EXPECT_EQ(row, text);
        return;
    }
    const QString mark = QStringLiteral("... (%1 characters)").arg(text.size());
    ASSERT_TRUE(row.endsWith(mark)) << text.size();
    const QString start = row.chopped(mark.size());
    EXPECT_TRUE(start.size() == shown || start.size() == shown - 1) << start.size();
    EXPECT_TRUE(text.startsWith(start)) << text.size();
}

} // namespace

TEST(RankingList, RanksByFallingSnrAndReadsEachValueExactly)
{
    const QString list = entry("a", "Alpha", "http://alpha:8073", "12")
                       + entry("b", "Bravo", "http://bravo:8073", "31.5")
                       + entry("c", "Charlie", "http://charlie:8073", "20");
    const QList<RankedReceiver> rows = RankingList::parse(list);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(namesOf(rows), QStringList({"Bravo", "Charlie", "Alpha"}));
    EXPECT_EQ(rows[0].id, "b");
    EXPECT_EQ(rows[0].url, "http://bravo:8073");
    EXPECT_DOUBLE_EQ(rows[0].snr, 31.5);
    EXPECT_DOUBLE_EQ(rows[2].snr, 12);
}

// The list comes as one download: one of the largest body a download takes
// is read, one byte more is not.
TEST(RankingList, ReadsNoListLargerThanADownload)
{
    const QByteArray first = entry("a", "Alpha", "http://alpha:8073", "12").toUtf8();
    QByteArray list = first + QByteArray(HttpSocket::defaultMaxBodySize - first.size(), '\n');
    EXPECT_EQ(RankingList::parse(QByteArrayView(list)).size(), 1u);
    list += '\n';
    EXPECT_TRUE(RankingList::parse(QByteArrayView(list)).empty());
}

TEST(RankingList, EdgeCasesOfTheLineRules)
{
    const struct {
        const char *what;
        const char *text;
        QStringList names;
        QStringList urls;
        QList<double> snrs;
    } cases[] = {
        {"empty body", "", {}, {}, {}},
        {"no complete receiver", "<html>404 Not Found</html>\n\"id\":\"x\",\n", {}, {}, {}},
        {"separator twice skips the line",
         "\"id\":\"a\",\n\"name\":\"A\":\"B\",\n\"url\":\"http://a\"\n", {}, {}, {}},
        {"keys that begin with a known key count; other case does not",
         "\"identity\":\"a\",\n\"Name\":\"Wrong\",\n\"names\":\"A\",\n\"urls\":\"http://a\"\n",
         {"A"}, {"http://a"}, {0}},
        {"no snr line gives 0, below positive SNRs",
         "\"id\":\"a\",\n\"name\":\"A\",\n\"url\":\"http://a\"\n"
         "\"snr\":\"5\"\n\"id\":\"b\",\n\"name\":\"B\",\n\"url\":\"http://b\"\n",
         {"B", "A"}, {"http://b", "http://a"}, {5, 0}},
        {"snr after the completing line counts for the next receiver",
         "\"id\":\"a\",\n\"name\":\"A\",\n\"url\":\"http://a\"\n\"snr\":\"9\"\n"
         "\"id\":\"b\",\n\"name\":\"B\",\n\"url\":\"http://b\"\n",
         {"B", "A"}, {"http://b", "http://a"}, {9, 0}},
        {"incomplete entry leaves its url pending for the next",
         "\"id\":\"a\",\n\"url\":\"http://a\"\n\"id\":\"b\",\n\"name\":\"B\",\n\"url\":\"http://b\"\n"
         "\"id\":\"c\",\n\"name\":\"C\",\n",
         {"B", "C"}, {"http://a", "http://b"}, {0, 0}},
        {"same id twice: both rows show the later name and address",
         "\"id\":\"a\",\n\"name\":\"Old\",\n\"snr\":\"30\"\n\"url\":\"http://old\"\n"
         "\"id\":\"A\",\n\"name\":\"New\",\n\"snr\":\"10\"\n\"url\":\"http://new\"\n",
         {"New", "New"}, {"http://new", "http://new"}, {30, 10}},
        {"carriage returns keep the closing quote",
         "\"id\":\"a\",\r\n\"name\":\"A\",\r\n\"snr\":\"7\"\r\n\"url\":\"http://a\"\r\n",
         {"A\""}, {"http://a\""}, {7}},
        {"one line may set several keys",
         "\"id\"name\":\"both\",\n\"url\":\"http://u\"\n", {"both"}, {"http://u"}, {0}},
        {"values shorter than what is dropped are empty",
         "\"id\":\"a\",\n\"name\":\"x\n\"url\":\"\n\"name\":\"N\",\n\"url\":\"h\"\n",
         {"N"}, {"h"}, {0}},
        {"characters, not bytes, are dropped",
         "\"id\":\"a\",\n\"name\":\"Zürich 📻📻\n\"url\":\"http://z\"\n",
         {"Zürich "}, {"http://z"}, {0}},
    };
    for (const auto &c : cases) {
        const QList<RankedReceiver> rows = RankingList::parse(QString::fromUtf8(c.text));
        QStringList urls;
        QList<double> snrs;
        for (const RankedReceiver &r : rows) {
            urls << r.url;
            snrs << r.snr;
        }
        EXPECT_EQ(namesOf(rows), c.names) << c.what;
        EXPECT_EQ(urls, c.urls) << c.what;
        EXPECT_EQ(snrs, c.snrs) << c.what;
    }
}

TEST(RankingList, SnrTextShowsWholeNumbersWithoutDecimals)
{
    EXPECT_EQ(RankingList::snrText(23), "23 dB");
    EXPECT_EQ(RankingList::snrText(0), "0 dB");
    EXPECT_EQ(RankingList::snrText(-4), "-4 dB");
    EXPECT_EQ(RankingList::snrText(31.5), "31.5 dB");
}

TEST(RankingList, OwnReceiverIgnoresLetterCaseAndNeverMatchesEmpty)
{
    const QStringList reported = {"", "My Kiwi Berlin", "", "Other"};
    EXPECT_TRUE(RankingList::isOwnReceiver("my kiwi BERLIN", reported));
    EXPECT_TRUE(RankingList::isOwnReceiver("Other", reported));
    EXPECT_FALSE(RankingList::isOwnReceiver("My Kiwi", reported));
    EXPECT_FALSE(RankingList::isOwnReceiver("", reported));
}

TEST(RankingSearch, FindsTheNthNameContainingTheTextIgnoringCase)
{
    const QStringList names = {"Hamburg", "Berlin", "GRAHAM station", "Bremen", ""};
    const struct {
        const char *text;
        qint64 n;
        int row;
    } cases[] = {
        {"ham", 0, 0},  {"ham", 1, 2},  {"ham", 2, -1}, {"ham", 99, -1},
        {"BRE", 0, 3},  {"xyz", 0, -1}, {"", 0, 0},     {"", 4, 4},
        {"", 5, -1},    {"m s", 0, 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RankingSearch::matchRow(names, c.text, c.n), c.row) << c.text << " " << c.n;
}

// An explicit scheme other than http and https is refused, and so is text
// without a host or longer than any receiver's address; an address without
// a scheme is plain http, as the HTTP socket fetches it.
TEST(WebAddress, RefusesOtherSchemesTextWithoutAHostAndOverlongText)
{
    const struct {
        const char *address;
        bool web;
        const char *url; // what is opened; empty: nothing
    } cases[] = {
        {"http://kiwi.example:8073", true, "http://kiwi.example:8073"},
        {"HTTPS://kiwi.example/", true, "https://kiwi.example/"},
        {"kiwi.example:8073", true, "http://kiwi.example:8073"},
        {"127.0.0.1:8073", true, "http://127.0.0.1:8073"},
        {"localhost:8073/", true, "http://localhost:8073/"},
        {"kiwi.example", true, "http://kiwi.example"},
        {"http://kiwi.example:8073\r", true, "http://kiwi.example:8073"},
        // A list with CR LF lines keeps the closing quote on every address:
        // passed on, it fails as an unreachable receiver does.
        {"http://kiwi.example:8073\"", true, ""},
        {"file:///etc/passwd", false, ""},
        {"javascript:alert(1)", false, ""},
        {"ftp://kiwi.example", false, ""},
        {"mailto:someone@kiwi.example", false, ""},
        {"/Applications/Calculator.app", false, ""},
        {"http://", false, ""},
        {"", false, ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(WebAddress::isWebAddress(c.address), c.web) << c.address;
        if (*c.url)
            EXPECT_EQ(WebAddress::url(c.address), QUrl(c.url)) << c.address;
    }
    // No receiver's address is longer than the bound.
    const QString start = QStringLiteral("http://kiwi.example:8073/");
    EXPECT_TRUE(WebAddress::isWebAddress(start + QString(WebAddress::longestAddress - start.size(), u'p')));
    EXPECT_FALSE(WebAddress::isWebAddress(start + QString(WebAddress::longestAddress - start.size() + 1, u'p')));
}

// The list is read as bytes in place; a byte that starts no whole character
// is one character, as it reads as one replacement character.
TEST(RankingList, BytesThatAreNoWholeCharacterCountAsOne)
{
    const struct {
        const char *what;
        QByteArray name;
        QString expected;
    } cases[] = {
        {"two stray bytes", "Z\xC3\xBCrich\xFF\xFE", QString::fromUtf8("Z\xC3\xBCrich")},
        {"a stray continuation after a whole character", "ok\xC3\xA9\x80", "ok"},
        {"a four-byte character and a quote", "radio \xF0\x9F\x93\xBB\"", "radio "},
        {"an overlong form is three stray bytes", "ok\xE0\x80\x80", QString::fromUtf8("ok\xE0")},
    };
    for (const auto &c : cases) {
        const QByteArray body = "\"id\":\"a\",\n\"name\":\"" + c.name + "\n\"url\":\"http://a\"\n";
        const std::vector<RankingList::Entry> rows = RankingList::parse(QByteArrayView(body));
        ASSERT_EQ(rows.size(), 1u) << c.what;
        EXPECT_EQ(QString::fromUtf8(rows[0].name.in(body)), c.expected) << c.what;
    }
}

// A row holds a long name or address whole and shows its start and how long
// it was, whichever way the text is read; a character of two UTF-16 units is
// never cut in half.
TEST(RankingRows, LongNamesAndAddressesAreHeldWholeAndShowTheirStartWithAMark)
{
    const qsizetype shown = TextUtil::shownCharacters;
    const QString emoji = QString::fromUtf8("\xF0\x9F\x93\xBB");
    const QString texts[] = {
        QStringLiteral("Short"),
        QString(shown, u'n'),
        QString(shown + 1, u'n'),
        QString(5 * shown, u'n'),
        QStringLiteral("x") + emoji.repeated(shown / 2 + 100), // within four bytes a character shown
        QStringLiteral("x") + emoji.repeated(2 * shown),
    };
    for (const QString &text : texts) {
        const QString address = QStringLiteral("http://") + text;
        const QByteArray body = entry("a", text, address, "10").toUtf8();
        const RankingRows rows(body, {text});
        ASSERT_EQ(rows.rowCount(), 1);
        EXPECT_EQ(rows.cellText(0, 2), text);
        EXPECT_EQ(rows.cellText(0, 3), address);
        const QString name = rows.shownText(0, 2);
        expectShownCut(name, text, shown);
        expectShownCut(rows.shownText(0, 3), address, shown);
        EXPECT_EQ(WebAddress::isWebAddress(rows.cellText(0, 3)), address.size() <= WebAddress::longestAddress);
        EXPECT_EQ(rows.rowTag(0).isValid(), text.size() <= shown) << "a name is compared as it shows";
        for (qsizetype i = 0; i < name.size(); ++i)
            ASSERT_EQ(name[i].isHighSurrogate(), i + 1 < name.size() && name[i + 1].isLowSurrogate()) << i;
    }
}
