/*
 * Checks SnrReadout, the pointer read-out of the S/N graph: which points count as inside the plot
 * area, and how the title is built from the address, the date and a value in tenths of a decibel.
 */
#include "rankings/SnrReadout.h"

#include <gtest/gtest.h>

TEST(SnrReadout, PlotAreaEdgesCountAsInside)
{
    const int w = 600;
    const int h = 400;
    const struct {
        int x;
        int y;
        bool inside;
    } cases[] = {
        {60, 100, true},  {w - 20, 100, true}, {59, 100, false}, {w - 19, 100, false},
        {100, 30, true},  {100, h - 100, true}, {100, 29, false}, {100, h - 99, false},
        {-5, -5, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SnrReadout::insidePlotArea(c.x, c.y, w, h), c.inside) << c.x << "," << c.y;
}

TEST(SnrReadout, TitleShowsDateMinutesAndTenthsOfADecibel)
{
    const QDateTime at(QDate(2024, 3, 7), QTime(9, 5, 59), Qt::LocalTime);
    // The date shows minutes only, 09:05:59 giving 09:05, and the value is rounded to tenths.
    EXPECT_EQ(SnrReadout::title("http://kiwi:8073", at, 12.34), "http://kiwi:8073 03/07/2024 09:05 12.3 dB");
    EXPECT_EQ(SnrReadout::title("T", QDateTime(QDate(2023, 12, 31), QTime(23, 0), Qt::LocalTime), 45.0),
              "T 12/31/2023 23:00 45.0 dB");
}

TEST(SnrReadout, TenthsFollowTheNumberPattern)
{
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {12.34, "12.3"}, {12.36, "12.4"}, {0.5, ".5"}, {0.0, ".0"}, {-3.21, "-3.2"},
        {-0.04, ".0"},   {123.45, "123.5"}, {50, "50.0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SnrReadout::tenths(c.value), c.text) << c.value;
}
