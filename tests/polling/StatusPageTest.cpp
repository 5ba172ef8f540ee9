/*
 * Checks StatusPage::apply, which reads the key=value lines of a /status reply into a KiwiSDRClass
 * and returns the keys whose text values it had to cut. The tests cover every known key, lines
 * that must leave the state alone, how values convert, and overlong text and number values. Fields
 * not named in a page keep what they had, so several pages can be applied to one state in turn.
 */
#include "polling/KiwiSDRClass.h"
#include "polling/StatusPage.h"

#include <gtest/gtest.h>

TEST(StatusPage, ReadsEveryKnownKey)
{
    KiwiSDRClass state;
    // snr is split at its comma into snr1 and snr2, and uptime 125.8 becomes 125; nothing here is
    // too long, so the returned list is empty.
    const QStringList cut = StatusPage::apply("status=active\noffline=no\nname=My Kiwi\nsdr_hw=KiwiSDR v1.0\n"
                                              "users=1\nusers_max=4\ngps_good=7\nfixes=1234\nfixes_min=3\n"
                                              "fixes_hour=180\nsw_version=KiwiSDR_v1.665\nantenna=dipole\n"
                                              "snr=23,17\nuptime=125.8\n",
                                              state);
    EXPECT_TRUE(cut.isEmpty());
    EXPECT_EQ(state.status, "active");
    EXPECT_EQ(state.offline, "no");
    EXPECT_EQ(state.name, "My Kiwi");
    EXPECT_EQ(state.gps_good, 7);
    EXPECT_EQ(state.fixes, 1234);
    EXPECT_EQ(state.fixes_min, 3);
    EXPECT_EQ(state.fixes_hour, 180);
    EXPECT_EQ(state.sw_version, "KiwiSDR_v1.665");
    EXPECT_EQ(state.antenna, "dipole");
    EXPECT_EQ(state.snr1, 23);
    EXPECT_EQ(state.snr2, 17);
    EXPECT_EQ(state.uptime, 125);
}

TEST(StatusPage, LinesThatDoNotFitChangeNothing)
{
    KiwiSDRClass state;
    state.name = "Keep";
    state.snr1 = 5;
    state.snr2 = 6;
    // Each page has one flaw: a second '=', a space before the key or before '=', an upper-case
    // key, an snr with one or three pieces, no text at all, or lines without '='.
    const char *pages[] = {"name=a=b\n", " name=x\n", "name =x\n", "NAME=x\n", "snr=1\n",
                           "snr=1,2,3\n", "", "garbage\n\n"};
    for (const char *page : pages) {
        StatusPage::apply(page, state);
        EXPECT_EQ(state.name, "Keep") << page;
        EXPECT_EQ(state.snr1, 5) << page;
        EXPECT_EQ(state.snr2, 6) << page;
    }
}

TEST(StatusPage, ValuesAsTheyCome)
{
    KiwiSDRClass state;
    // A repeated key keeps its last value, and numbers are truncated toward zero: -2.5 gives -2,
    // 23.9 gives 23, -1.5 gives -1.
    StatusPage::apply("name=Alpha\nname=Beta\ngps_good=-2.5\nsnr=23.9,-1.5\n", state);
    EXPECT_EQ(state.name, "Beta");
    EXPECT_EQ(state.gps_good, -2);
    EXPECT_EQ(state.snr1, 23);
    EXPECT_EQ(state.snr2, -1);

    // Lines split only at '\n', so a '\r' stays in the value; text that is no number reads as 0.
    StatusPage::apply("name=\r\nantenna=loop\r\nuptime=abc\n", state);
    EXPECT_EQ(state.name, "\r");
    EXPECT_EQ(state.antenna, "loop\r");
    EXPECT_EQ(state.uptime, 0);

    // An empty value clears the field rather than being skipped.
    StatusPage::apply("name=\n", state);
    EXPECT_TRUE(state.name.isEmpty());
    EXPECT_EQ(state.antenna, "loop\r") << "keys absent from a reply keep their values";
}

// A text value is kept to the /users field bound, counted in characters as
// received, never half of a surrogate pair; the rest of the page is read as
// usual and the field's key is named once.
TEST(StatusPage, LongTextValuesKeepTheirStart)
{
    const QByteArray megabytes(8'000'000, 'v');
    const QByteArray twoByte = QByteArray("\xC3\xA9").repeated(3000);   // é
    const QByteArray fourByte = QByteArray("\xF0\x9F\x98\x80").repeated(3000); // U+1F600
    const QString smiley = QString::fromUtf8("\xF0\x9F\x98\x80");
    // Each case gives a page, the field to look at through a member pointer, the text expected in
    // it and the list apply should return.
    const struct {
        const char *what;
        QByteArray page;
        QString KiwiSDRClass::*field;
        QString kept;
        // Keys whose value was cut, in page order and each only once; "as long as kept" shows that
        // exactly 1024 characters is no cut.
        QStringList cut;
    } cases[] = {
        {"8 MB of letters", "sw_version=" + megabytes + "\ngps_good=7\n", &KiwiSDRClass::sw_version,
         QString(1024, u'v'), {"sw_version"}},
        {"as long as kept", "antenna=" + QByteArray(1024, 'a') + '\n', &KiwiSDRClass::antenna,
         QString(1024, u'a'), {}},
        {"one more", "antenna=" + QByteArray(1025, 'a') + '\n', &KiwiSDRClass::antenna, QString(1024, u'a'),
         {"antenna"}},
        {"two-byte characters", "name=" + twoByte, &KiwiSDRClass::name, QString(1024, QChar(0xE9)), {"name"}},
        {"four-byte characters, a pair at the cut", "status=a" + fourByte, &KiwiSDRClass::status,
         u'a' + smiley.repeated(511), {"status"}},
        {"bytes that are no UTF-8", "offline=" + QByteArray(9000, '\xFF'), &KiwiSDRClass::offline,
         QString(1024, QChar::ReplacementCharacter), {"offline"}},
        {"the last line wins", "name=" + megabytes + "\nname=Short\n", &KiwiSDRClass::name,
         QStringLiteral("Short"), {"name"}},
        {"cut twice, named once", "name=" + megabytes + "\nname=" + megabytes + '\n', &KiwiSDRClass::name,
         QString(1024, u'v'), {"name"}},
        {"two keys in page order", "status=" + megabytes + "\nname=" + megabytes, &KiwiSDRClass::name,
         QString(1024, u'v'), {"status", "name"}},
        {"a byte order mark before the first key", "\xEF\xBB\xBFname=Alpha\n", &KiwiSDRClass::name,
         QStringLiteral("Alpha"), {}},
    };
    // A fresh state per case, so no value carries over between pages.
    for (const auto &c : cases) {
        KiwiSDRClass state;
        EXPECT_EQ(StatusPage::apply(c.page, state), c.cut) << c.what;
        EXPECT_EQ(state.*c.field, c.kept) << c.what;
    }

    KiwiSDRClass state;
    // An 8 MB value must not stop the reading of the lines after it.
    StatusPage::apply("sw_version=" + megabytes + "\ngps_good=7\n", state);
    EXPECT_EQ(state.gps_good, 7) << "the lines after a long one are read";
}

// Numbers are read from the start of their value, which the cut keeps; a
// separator far past it still counts, and a key of megabytes is no key.
TEST(StatusPage, LongNumberValuesAndKeys)
{
    const QByteArray blanks(8'000'000, ' ');
    KiwiSDRClass state;
    // Number keys are never listed as cut, even when their value runs for megabytes.
    EXPECT_TRUE(StatusPage::apply("uptime=125.8" + blanks + "\nsnr=23,17" + blanks + '\n', state).isEmpty());
    EXPECT_EQ(state.uptime, 125);
    EXPECT_EQ(state.snr1, 23);
    EXPECT_EQ(state.snr2, 17);

    StatusPage::apply("snr=1,2" + blanks + ",3\n" + QByteArray(8'000'000, 'k') + "=x\nname" + blanks + "=y\n",
                      state);
    // The third snr piece lies 8 MB past the cut and still makes the line a misfit.
    EXPECT_EQ(state.snr1, 23) << "three pieces, however far apart, leave the pair";
    EXPECT_EQ(state.snr2, 17);
    // Neither the 8 MB key nor "name" followed by blanks before '=' is taken as the name key.
    EXPECT_TRUE(state.name.isEmpty());
}
