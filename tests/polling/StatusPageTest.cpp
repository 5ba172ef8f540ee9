#include "polling/KiwiSDRClass.h"
#include "polling/StatusPage.h"

#include <gtest/gtest.h>

TEST(StatusPage, ReadsEveryKnownKey)
{
    KiwiSDRClass state;
    StatusPage::apply(QStringLiteral("status=active\noffline=no\nname=My Kiwi\nsdr_hw=KiwiSDR v1.0\n"
                                     "users=1\nusers_max=4\ngps_good=7\nfixes=1234\nfixes_min=3\n"
                                     "fixes_hour=180\nsw_version=KiwiSDR_v1.665\nantenna=dipole\n"
                                     "snr=23,17\nuptime=125.8\n"),
                      state);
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
    const char *pages[] = {"name=a=b\n", " name=x\n", "name =x\n", "NAME=x\n", "snr=1\n",
                           "snr=1,2,3\n", "", "garbage\n\n"};
    for (const char *page : pages) {
        StatusPage::apply(QString::fromUtf8(page), state);
        EXPECT_EQ(state.name, "Keep") << page;
        EXPECT_EQ(state.snr1, 5) << page;
        EXPECT_EQ(state.snr2, 6) << page;
    }
}

TEST(StatusPage, ValuesAsTheyCome)
{
    KiwiSDRClass state;
    StatusPage::apply(QStringLiteral("name=Alpha\nname=Beta\ngps_good=-2.5\nsnr=23.9,-1.5\n"), state);
    EXPECT_EQ(state.name, "Beta");
    EXPECT_EQ(state.gps_good, -2);
    EXPECT_EQ(state.snr1, 23);
    EXPECT_EQ(state.snr2, -1);

    StatusPage::apply(QStringLiteral("name=\r\nantenna=loop\r\nuptime=abc\n"), state);
    EXPECT_EQ(state.name, "\r");
    EXPECT_EQ(state.antenna, "loop\r");
    EXPECT_EQ(state.uptime, 0);

    StatusPage::apply(QStringLiteral("name=\n"), state);
    EXPECT_TRUE(state.name.isEmpty());
    EXPECT_EQ(state.antenna, "loop\r") << "keys absent from a reply keep their values";
}
