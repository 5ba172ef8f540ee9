/*
 * Checks UsersLineReader::read, a quick reader of /users lines, against the general route that
 * parses the line as a JSON document and hands each object to UsersPage::readEntry. On lines the
 * quick reader accepts, both must give the same entries field by field, including where they cut
 * overlong text. On every shape the quick reader does not handle, it must return no result instead
 * of a guess.
 */
#include "polling/UsersLineReader.h"
#include "polling/UsersPage.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The general road: a JSON document, then each object through readEntry.
std::optional<QList<UsersPage::ChannelEntry>> readThroughJson(const QString &line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
    // A parse error or a top level that is not an array rejects the whole line.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<UsersPage::ChannelEntry> entries;
    for (const QJsonValue &value : document.array()) {
        UsersPage::ChannelEntry entry;
        // One element that is not an object, or that readEntry refuses, rejects the whole line.
        if (!value.isObject() || !UsersPage::readEntry(value.toObject(), entry, nullptr))
            return std::nullopt;
        entries.append(entry);
    }
    return entries;
}

void expectSameEntries(const QList<UsersPage::ChannelEntry> &a, const QList<UsersPage::ChannelEntry> &b,
                       const QString &line)
{
    // ASSERT leaves the function on a size mismatch, so the loop never indexes past the shorter
    // list.
    ASSERT_EQ(a.size(), b.size()) << line.toStdString();
    for (qsizetype i = 0; i < a.size(); ++i) {
        const auto &x = a[i];
        const auto &y = b[i];
        EXPECT_EQ(x.channel, y.channel) << line.toStdString();
        // Bit for bit: a -0 would print as "-.000".
        EXPECT_EQ(x.hz, y.hz) << line.toStdString();
        // EXPECT_EQ treats 0 and -0 as equal, so the sign is compared on its own.
        EXPECT_EQ(std::signbit(x.hz), std::signbit(y.hz)) << line.toStdString();
        EXPECT_EQ(x.location, y.location) << line.toStdString();
        EXPECT_EQ(x.address, y.address) << line.toStdString();
        EXPECT_EQ(x.name, y.name) << line.toStdString();
        EXPECT_EQ(x.mode, y.mode) << line.toStdString();
        EXPECT_EQ(x.connectedTime, y.connectedTime) << line.toStdString();
        EXPECT_EQ(x.extension, y.extension) << line.toStdString();
        EXPECT_EQ(x.campers, y.campers) << line.toStdString();
    }
}

} // namespace

TEST(UsersLineReader, ReadsReceiverLinesAsTheJsonRoadDoes)
{
    // Lines both routes must accept: a full entry with percent escapes plus an empty channel, an
    // empty list, blanks and an exponent, several spellings of zero, an integer past 2^53 that
    // must round alike, fractions in integer fields, an invalid escape "%zz", and raw non-ASCII
    // text with unknown keys.
    const char *const lines[] = {
        R"([{"i":0,"n":"user%201","g":"Town%2C%20Land","f":7074000,"m":"usb","z":0,"wf":0,"fc":0,"t":"0:10:01",)"
        R"("rt":0,"rn":0,"rs":"","e":"","a":"192.0.2.1","c":0,"fo":0,"ca":2,"nc":0,"ns":0},{"i":1}])",
        "[]",
        " [ { } , { \"i\" : 3 , \"f\" : 1.5e3 , \"m\" : \"am\" } ] ",
        R"([{"i":0,"f":-0,"m":"lsb"},{"i":1,"f":-0.0},{"i":4,"f":-0e5},{"i":2,"f":9007199254740993},{"i":3,"f":0.1}])",
        R"([{"i":1.9,"ca":-2.5,"f":14070000.4,"n":"Jos%C3%A9","g":"%zz"}])",
        "[{\"i\":0,\"n\":\"caf\u00e9 \u00fc\",\"x\":\"ignored\",\"y\":12}]",
    };
    for (const char *text : lines) {
        const QString line = QString::fromUtf8(text);
        const auto fast = UsersLineReader::read(line);
        ASSERT_TRUE(fast.has_value()) << text;
        const auto general = readThroughJson(line);
        ASSERT_TRUE(general.has_value()) << text;
        expectSameEntries(*fast, *general, line);
    }
}

// Both roads keep the same start of an overlong text and say that they cut
// it; a character outside the basic plane is kept whole or not at all.
TEST(UsersLineReader, LongTextsAreCutAlikeOnBothRoads)
{
    const qsizetype n = UsersPage::maxFieldChars;
    // The name is n-1 letters then "%20b"; the cut comes before percent-decoding, so it keeps n-1
    // letters and a bare '%'. The address is n+5 characters and keeps n.
    const QString line = QStringLiteral(R"([{"i":0,"n":"%1","a":"%2","m":"usb","f":7000000},{"i":1,"n":"short"}])")
                             .arg(QString(n - 1, u'a') + QStringLiteral("%20b"), QString(n + 5, u'x'));
    const auto fast = UsersLineReader::read(line);
    ASSERT_TRUE(fast.has_value());
    const auto general = readThroughJson(line);
    ASSERT_TRUE(general.has_value());
    expectSameEntries(*fast, *general, line);
    // Both results get the same checks; pointers avoid copying the lists.
    for (const auto *entries : {&*fast, &*general}) {
        const UsersPage::ChannelEntry &cut = entries->at(0);
        EXPECT_EQ(cut.name, QString(n - 1, u'a') + u'%');
        EXPECT_EQ(cut.address, QString(n, u'x'));
        EXPECT_TRUE(cut.cut);
        EXPECT_FALSE(entries->at(1).cut);
    }

    const QString radio = QString::fromUtf8("\xF0\x9F\x93\xBB");
    // Only the JSON route is tried, as the quick reader declines such characters. n-1 letters plus
    // a surrogate pair make n+1 units, so the pair is dropped whole and n-1 remain.
    const auto wide = readThroughJson(QStringLiteral(R"([{"a":"%1"}])").arg(QString(n - 1, u'x') + radio));
    ASSERT_TRUE(wide.has_value());
    EXPECT_EQ(wide->at(0).address, QString(n - 1, u'x'));
}

TEST(UsersLineReader, LeavesEverythingElseToTheJsonRoad)
{
    // Every shape here, from escapes and nested values to wrong value kinds, repeated keys, bad
    // numbers and bad framing, must make read return nothing.
    const char *const lines[] = {
        R"([{"i":0,"n":"a\"b"}])",             // escape
        R"([{"i":0,"n":"\u00e9"}])",           // unicode escape
        R"([{"i":0,"x":{"y":1}}])",            // nested value
        R"([{"i":0,"x":[1]}])",                // nested list
        R"([{"i":0,"x":true}])",               // literal
        R"([{"i":"0"}])",                      // text where a number belongs
        R"([{"i":0,"n":5}])",                  // number where text belongs
        R"([{"i":0,"i":1}])",                  // repeated key
        R"([{"i":0}] x)",                      // trailing text
        R"([{"i":0},])",                       // trailing comma
        R"([{"i":01}])",                       // leading zero
        R"([{"i":1.}])",                       // bare point
        R"([{"i":1e999}])",                    // out of range
        R"([1])",                              // not an object
        R"([{"i":0})",                         // unclosed
        "[{\"i\":0,\"n\":\"a\tb\"}]",          // control character
        "[{\"n\":\"\xF0\x9F\x93\xBB\"}]",      // outside the basic plane
    };
    for (const char *text : lines)
        EXPECT_FALSE(UsersLineReader::read(QString::fromUtf8(text)).has_value()) << text;
}
