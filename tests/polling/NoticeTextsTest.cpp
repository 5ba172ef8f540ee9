/*
 * Checks the notice builders of NoticeTexts: every kind of notice carries the Frog sound, kHzText
 * prints a frequency in its shortest plain form, and each builder gives exactly the subtitle and
 * informative text listed.
 */
#include "polling/NoticeTexts.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(NoticeTexts, EveryNoticeCarriesTheFrogSound)
{
    const Notice notices[] = {
        NoticeTexts::make(QString(), QString()),
        NoticeTexts::alarm(6925, u"kiwi.example"_qs, 3),
        NoticeTexts::notResponding(u"kiwi.example"_qs),
        NoticeTexts::test(),
        NoticeTexts::userChange(u"7040.000 usb"_qs, u"owl 192.0.2.5, Lyon"_qs, true, 2, 7040),
    };
    for (const Notice &n : notices)
        EXPECT_EQ(n.soundName, u"Frog"_qs);
}

struct KHzCase
{
    double kHz;
    const char *text;
};

TEST(NoticeTexts, KHzInPlainShortestForm)
{
    // Values are rounded to three decimals and trailing zeros then go: 7041500.4 / 1000 is
    // 7041.5004, so "7041.5"; 14070.1236 rounds up to "14070.124"; 7000.0001 gives "7000"; NaN and
    // -0.0001 both print "0", with no sign.
    const KHzCase cases[] = {
        {6925, "6925"}, {30000, "30000"}, {7040.5, "7040.5"}, {14070.123, "14070.123"},
        {0.25, "0.25"}, {-1, "-1"}, {std::numeric_limits<double>::quiet_NaN(), "0"},
        // Hz from /users over 1000: rounded to the Hz, no binary noise.
        {7041500.4 / 1000, "7041.5"}, {14070123.6 / 1000, "14070.124"}, {7000000.1 / 1000, "7000"},
        {-0.0001, "0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NoticeTexts::kHzText(c.kHz), QString::fromLatin1(c.text)) << c.text;
}

struct NoticeCase
{
    Notice notice;
    const char *subtitle;
    const char *text;
};

TEST(NoticeTexts, ExactTexts)
{
    // An alarm's text is the host, two spaces, "RX:" and the channel, so an empty host leaves "
    // RX:0"; a true logon flag adds " Logon" to the subtitle, and "0.000 " with a user of "  , "
    // reads as a logout, giving "RX<n>:" and "Logged out" whatever the flag.
    const NoticeCase cases[] = {
        {NoticeTexts::alarm(6925, u"kiwi.example"_qs, 3), "6925 kHz", "kiwi.example  RX:3"},
        {NoticeTexts::alarm(30000, u"10.0.0.1"_qs, 13), "30000 kHz", "10.0.0.1  RX:13"},
        {NoticeTexts::alarm(7040.5, QString(), 0), "7040.5 kHz", "  RX:0"},
        {NoticeTexts::alarm(7041500.4 / 1000, u"kiwi.example"_qs, 2), "7041.5 kHz", "kiwi.example  RX:2"},
        {NoticeTexts::notResponding(u"kiwi.example"_qs), "KiwiSDR Not Responding", "KiwiSDR kiwi.example might be down?"},
        {NoticeTexts::test(), "This is a test", "This is a test"},
        {NoticeTexts::userChange(u"7040.000 usb"_qs, u"night owl 192.0.2.5, Lyon, FR"_qs, true, 2, 7040),
         "7040.000 usb Logon", "night owl 192.0.2.5, Lyon, FR"},
        {NoticeTexts::userChange(u"14074.000 usb"_qs, u"owl 192.0.2.5, Lyon"_qs, false, 2, 14074),
         "14074.000 usb", "owl 192.0.2.5, Lyon"},
        {NoticeTexts::userChange(u"0.000 "_qs, u"  , "_qs, true, 5, 0), "RX5:", "Logged out"},
        {NoticeTexts::userChange(u"0.000 "_qs, u"  , "_qs, false, 12, 0), "RX12:", "Logged out"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.notice.subtitle, QString::fromUtf8(c.subtitle));
        EXPECT_EQ(c.notice.informativeText, QString::fromUtf8(c.text));
    }
}

} // namespace
