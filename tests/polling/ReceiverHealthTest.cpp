/*
 * Checks the pure helpers of ReceiverHealth: judge sorts a receiver by how long ago its last entry
 * came, and the text helpers build the status-line pieces (uptime with its unit, the OK line, the
 * no-reply line and the header row). Each test calls them directly with fixed inputs, so no socket
 * or window is involved. The locale and time zone are pinned only where the text shows a local
 * date.
 */
#include "platform/TimeValue.h"
#include "polling/KiwiSDRClass.h"
#include "polling/ReceiverHealth.h"
#include "support/ScopedDefaultLocale.h"
#include "support/ScopedTimeZone.h"

#include <gtest/gtest.h>

using ReceiverHealth::Judgement;

TEST(ReceiverHealth, JudgesAgeOfLastEntry)
{
    using namespace std::chrono_literals;
    const double last = 3.8e9;
    // 59.9 s and 0 s are still Ok; the bound is 60 s exactly, which already counts as Silent.
    EXPECT_EQ(ReceiverHealth::judge(last, 59900ms), Judgement::Ok);
    EXPECT_EQ(ReceiverHealth::judge(last, 0s), Judgement::Ok);
    EXPECT_EQ(ReceiverHealth::judge(last, 60s), Judgement::Silent);
    EXPECT_EQ(ReceiverHealth::judge(last, 600s), Judgement::Silent);
    // A last time of 0.0 means no entry has come yet, so the elapsed time does not matter.
    EXPECT_EQ(ReceiverHealth::judge(0.0, 10s), Judgement::WaitingForFirstReply);
    // A missing elapsed time wins over a real last time: the receiver still waits for its first
    // reply.
    EXPECT_EQ(ReceiverHealth::judge(last, std::nullopt), Judgement::WaitingForFirstReply)
        << "no reply in this run";
}

TEST(ReceiverHealth, UptimeUnits)
{
    struct Case {
        qint64 seconds;
        const char *text;
    };
    // Units switch at 3600 and 86400 seconds, shown with one decimal and no leading zero: 90 s
    // gives "1.5 minutes", 0 gives ".0 minutes", -30 gives "-.5 minutes", and 86399 s rounds to
    // "24.0 hours" while staying in hours.
    const Case cases[] = {
        {3599, "60.0 minutes"}, {3600, "1.0 hours"},  {86399, "24.0 hours"},
        {86400, "1.0 days"},    {0, ".0 minutes"},    {-30, "-.5 minutes"},
        {90, "1.5 minutes"},    {1296000, "15.0 days"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReceiverHealth::uptimeText(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
}

TEST(ReceiverHealth, OkTextSeparators)
{
    KiwiSDRClass state;
    state.sw_version = "v1.6";
    state.gps_good = 8;
    state.fixes_min = 2;
    state.fixes_hour = 120;
    state.fixes = 9999;
    state.uptime = 7200;
    state.snr1 = 25;
    state.snr2 = 19;
    state.antenna = "loop";
    // Two spaces come before "uptime" and three before "SNR" and the antenna; a default state
    // keeps every separator, with empty texts and zeros between them.
    EXPECT_EQ(ReceiverHealth::okText(state),
              "Status OK v1.6 GPS:8 2 120 9999  uptime: 2.0 hours   SNR: 25 19   loop");
    EXPECT_EQ(ReceiverHealth::okText(KiwiSDRClass()),
              "Status OK  GPS:0 0 0 0  uptime: .0 minutes   SNR: 0 0   ");
}

TEST(ReceiverHealth, NoReplyTextTruncatesSecondsAndShowsLocalTime)
{
    const ScopedDefaultLocale locale(ScopedDefaultLocale::usEnglish());
    const ScopedTimeZone zone("Europe/Berlin");
    // 05:06:07 UTC is 06:06 in Berlin on this winter date, and the 60.7 s are cut to 60 rather
    // than rounded.
    const double last = TimeValue::fromDateTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC));
    EXPECT_EQ(ReceiverHealth::noReplyText(last, std::chrono::milliseconds(60700)),
              "No reply since 3/4/26  6:06 AM  60 seconds");
}

TEST(ReceiverHealth, HeaderRow)
{
    EXPECT_EQ(ReceiverHealth::headerRow("kiwi.local", "8073", "Waiting for first reply"),
              "kiwi.local: 8073 Waiting for first reply");
    // An empty status still leaves the space after the port.
    EXPECT_EQ(ReceiverHealth::headerRow("a", "1", ""), "a: 1 ");
}
