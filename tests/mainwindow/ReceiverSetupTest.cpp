/*
 * Tests ReceiverSetup: which port texts make a row count, how counted rows are taken up to
 * App::maxReceivers, how apply writes rows into App's per-receiver arrays, how refresh seconds are
 * parsed, and the two pop-up texts. Only the apply test touches the App object, under
 * CleanSettings.
 */
#include "app/App.h"
#include "mainwindow/ReceiverSetup.h"
#include "support/SettingsReset.h"

#include <gtest/gtest.h>

using ReceiverSetup::Row;

namespace {

// A row with address and port and its three flags false.
Row row(const QString &address, const QString &port)
{
    return Row{address, port, false, false, false};
}

} // namespace

TEST(ReceiverSetup, CountedRowsFollowThePortNumber)
{
    struct Case {
        const char *port;
        bool counted;
    };
    // By these cases a port counts when the number it starts with, after leading spaces, is above
    // zero: "8073a", " 8074" and "0.5" count; "", "0", "-1" and "abc" do not.
    const Case cases[] = {
        {"8073", true}, {"", false},     {"0", false},    {"-1", false},  {"abc", false},
        {"8073a", true}, {" 8074", true}, {"0.5", true},   {"1", true},    {"-8073", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReceiverSetup::isCounted(QString::fromLatin1(c.port)), c.counted) << c.port;
}

TEST(ReceiverSetup, SelectionKeepsListOrderAndSkipsUncountedRows)
{
    const auto selection = ReceiverSetup::countedRows(
        {row("A", "8073"), row("B", ""), row("C", "8074"), row("D", "x")});
    ASSERT_EQ(selection.receivers.size(), 2);
    EXPECT_EQ(selection.receivers.at(0).address, "A");
    EXPECT_EQ(selection.receivers.at(1).address, "C");
    EXPECT_EQ(selection.receivers.at(1).port, "8074");
    EXPECT_EQ(selection.leftOut, 0);
}

TEST(ReceiverSetup, AtMostOneReceiverPerSlotIsSelected)
{
    QList<Row> rows;
    for (int i = 0; i < 25; ++i)
        rows << row(QStringLiteral("host%1").arg(i), i == 3 ? QString() : QStringLiteral("8073"));
    // Counted rows are taken in order until maxReceivers are held; with row 3 skipped the last one
    // taken is host<maxReceivers>, and leftOut counts only the counted rows past it, so a limit of
    // 10 would give host10 and 14.
    const auto selection = ReceiverSetup::countedRows(rows);
    // Row 3 does not count, so the last one taken is one further on.
    ASSERT_EQ(selection.receivers.size(), App::maxReceivers);
    EXPECT_EQ(selection.receivers.last().address, QStringLiteral("host%1").arg(App::maxReceivers));
    EXPECT_EQ(selection.leftOut, 25 - 1 - App::maxReceivers);
}

TEST(ReceiverSetup, ApplyGrowsAllArraysTogetherAndNeverShrinks)
{
    const CleanSettings settings;
    App &a = app();
    QList<Row> five;
    for (int i = 0; i < 5; ++i)
        five << Row{QStringLiteral("h%1").arg(i), QStringLiteral("80%1").arg(i), i == 4, false, true};
    ReceiverSetup::apply(a, five);
    EXPECT_EQ(a.numberOfKiwiSDR, 5);
    a.numLines[1] = 7;
    a.kiwiStatusMsg[1] = QStringLiteral("kept");

    five.removeAt(1);
    // Removing row 1 shifts h2, h3, h4 into slots 1 to 3 and sets the count to 4, but the arrays
    // stay at 5 and slot 4 keeps h4 from the first apply; slot 1's port is "802", from "80%1" with
    // 2.
    ReceiverSetup::apply(a, five);
    EXPECT_EQ(a.numberOfKiwiSDR, 4);
    for (auto size : {a.url.size(), a.port.size(), a.doSave.size(), a.doNotifyFreqChange.size(),
                      a.doNotifyLogonOff.size(), a.numLines.size(),
                      a.lastReceivedStatusTimestamp.size(), a.kiwiStatusMsg.size()})
        EXPECT_EQ(size, 5);
    EXPECT_EQ(a.url, (QList<QString>{"h0", "h2", "h3", "h4", "h4"}));
    EXPECT_EQ(a.port.at(1), "802");
    EXPECT_TRUE(a.doSave.at(3));
    EXPECT_TRUE(a.doSave.at(4)); // beyond the count: unchanged
    // A slot that gets another receiver keeps its polled values.
    EXPECT_EQ(a.numLines.at(1), 7);
    EXPECT_EQ(a.kiwiStatusMsg.at(1), "kept");
}

TEST(ReceiverSetup, RefreshSecondsAreWholeAndAtLeastOne)
{
    struct Case {
        const char *text;
        std::optional<qint64> seconds;
    };
    // The whole part of the leading number is kept and anything under 1 gives no value: "2.9" is
    // 2, "0.9" none, "12 sec" 12.
    const Case cases[] = {
        {"2.9", 2},      {"30", 30},          {"7200", 7200},      {"1", 1},
        {"0", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt}, {"0.9", std::nullopt},
        {"-5", std::nullopt}, {"12 sec", 12},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReceiverSetup::refreshSeconds(QString::fromLatin1(c.text)), c.seconds) << c.text;
}

TEST(ReceiverSetup, PopupTexts)
{
    // The logs text puts spaces around the colon, the S/N text none.
    EXPECT_EQ(ReceiverSetup::logsPopupText("kiwi.local", "8073"), "kiwi.local : 8073");
    EXPECT_EQ(ReceiverSetup::snrPopupText("kiwi.local", "8073"), "kiwi.local:8073");
}
