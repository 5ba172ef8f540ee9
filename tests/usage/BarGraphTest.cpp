/*
 * Checks the chart drawing in two layers: BarChart's static helpers, which produce the x-axis
 * labels, the label step and the images, and BarGraphClass, a widget that keeps its last drawing
 * in thePicture, copies it to the clipboard on a click and bins usage records read from a log
 * file. The widget tests compare its picture against one rendered by BarChart, so the two must
 * draw the same way. Times are built in UTC so the expected labels do not depend on the machine's
 * time zone.
 */
#include "platform/TextUtil.h"
#include "usage/BarChart.h"
#include "usage/BarGraphClass.h"

#include "UsageFixture.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QDateTime utc(int y, int m, int d, int h = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0), Qt::UTC);
}

// Keeps the labels that are not empty and, when at is given, appends each one's index there.
QStringList nonEmpty(const QStringList &labels, QList<qsizetype> *at = nullptr)
{
    QStringList out;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        if (!labels[i].isEmpty()) {
            out << labels[i];
            if (at)
                at->append(i);
        }
    }
    return out;
}

TEST(BarChartTest, LabelsFollowTheStartInEachTimeScale)
{
    QList<qsizetype> at;
    const QStringList hours = BarChart::xLabels(utc(2024, 3, 6, 15), 144, 1);
    ASSERT_EQ(hours.size(), 144);
    // In scale 1 the 24 hour labels start at 15 and wrap past midnight; the last one sits at bin
    // 138, which is 23 labels times 6 bins, so each bin is ten minutes.
    EXPECT_EQ(nonEmpty(hours, &at), QStringList({"15", "16", "17", "18", "19", "20", "21", "22", "23", "0", "1", "2",
                                                 "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14"}));
    EXPECT_EQ(at.first(), 0);
    EXPECT_EQ(at.last(), 138);

    at.clear();
    const QStringList days = BarChart::xLabels(utc(2024, 4, 28), 168, 2);
    // In scale 2 a day-of-month label falls every 24 bins and runs from April 30 straight to 1; in
    // scale 3 each of the 31 bins is a day, running from January 31 to 1.
    EXPECT_EQ(nonEmpty(days, &at), QStringList({"28", "29", "30", "1", "2", "3", "4"}));
    EXPECT_EQ(at, (QList<qsizetype>{0, 24, 48, 72, 96, 120, 144}));

    const QStringList month = BarChart::xLabels(utc(2024, 1, 30), 31, 3);
    EXPECT_EQ(month.mid(0, 5), QStringList({"30", "31", "1", "2", "3"}));
    EXPECT_EQ(month.size(), 31);

    // A scale outside 1 to 3 gives no labels at all.
    EXPECT_TRUE(BarChart::xLabels(utc(2024, 1, 30), 31, 4).isEmpty());
}

TEST(BarChartTest, LabelStepByLargestBin)
{
    // The step follows the largest bin: 0 for 4 or less, 2 from 5 to 16, 4 from 17 to 32, 8 from
    // 33 to 64, and 0 again above 64.
    const std::pair<qint64, int> cases[] = {{0, 0},  {4, 0},  {5, 2},  {8, 2},  {9, 2},  {16, 2},
                                            {17, 4}, {32, 4}, {33, 8}, {64, 8}, {65, 0}, {400, 0}};
    for (const auto &[max, step] : cases)
        EXPECT_EQ(BarChart::labelStep(max), step) << max;
}

TEST(BarChartTest, RendersAtTheGivenSize)
{
    const QList<double> allZero(144, 0.0);
    const QImage empty = BarChart::render(QSize(786, 100), utc(2024, 3, 6, 15), allZero, 144, 1, "Total");
    EXPECT_EQ(empty.size(), QSize(786, 100));
    // Fewer bins than asked for draw as zeros; no size gives no picture.
    EXPECT_EQ(BarChart::render(QSize(300, 200), utc(2024, 3, 6), {1, 2}, 31, 3, "x").size(), QSize(300, 200));
    EXPECT_TRUE(BarChart::render(QSize(0, 100), utc(2024, 3, 6), {}, 0, 1, "x").isNull());

    // The no-data picture is white near its lower right corner and has some dark pixels in its
    // upper left area.
    const QImage noData = BarChart::noDataPicture(QSize(786, 100));
    EXPECT_EQ(noData.size(), QSize(786, 100));
    EXPECT_EQ(noData.pixelColor(700, 90), QColor(Qt::white));
    bool dark = false;
    for (int x = 10; x < 120 && !dark; ++x)
        for (int y = 0; y < 25 && !dark; ++y)
            dark = noData.pixelColor(x, y).lightness() < 100;
    EXPECT_TRUE(dark);
}

TEST(BarGraphClassTest, DrawsKeepsAndCopiesItsPicture)
{
    BarGraphClass view;
    view.resize(400, 100);
    EXPECT_TRUE(view.thePicture.isNull());

    view.DrawGraph(QDateTime(), QList<double>(144, 1.0), 144, 600, 1, "none");
    // Without a valid start nothing is drawn and thePicture stays null.
    EXPECT_TRUE(view.thePicture.isNull()); // no start: nothing drawn

    view.DrawGraph(utc(2024, 3, 6, 15), QList<double>(144, 1.0), 144, 600, 1, "kiwi.example");
    ASSERT_EQ(view.thePicture.size(), QSize(400, 100));

    view.resize(600, 100); // the picture keeps its size until the next drawing
    EXPECT_EQ(view.thePicture.size(), QSize(400, 100));
    // SetNoData redraws at the widget's current size, so the picture takes the new 600-pixel
    // width.
    view.SetNoData();
    EXPECT_EQ(view.thePicture.size(), QSize(600, 100));

    QGuiApplication::clipboard()->clear();
    // A left click copies the current picture, so the clipboard image has the no-data picture's
    // size.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(600, 100));
}

// A title far longer than a chart has room for (a receiver's address from
// the settings) is drawn as its shown start: the picture is the one of a
// chart titled with the cut text. The title runs along the chart's side,
// centred, so a text that does not repeat shows other characters whole.
TEST(BarGraphClassTest, DrawsALongTitleCut)
{
    QString title;
    // The title is a run of numbers, "0.1.2.", so it does not repeat, and it grows until it is 100
    // characters longer than TextUtil::shownCharacters.
    for (int i = 0; title.size() <= TextUtil::shownCharacters + 100; ++i)
        title += QString::number(i) + QLatin1Char('.');
    const QString shown = TextUtil::shortened(title);
    ASSERT_NE(shown, title);
    BarGraphClass view;
    view.resize(786, 100);
    const QDateTime start = utc(2024, 3, 6, 15);
    const QList<double> bins(144, 1.0);
    const QImage cut = BarChart::render(view.size(), start, bins, 144, 1, shown);
    // The test would prove nothing if the whole and the cut titles drew alike, so that case stops
    // it here.
    ASSERT_TRUE(cut != BarChart::render(view.size(), start, bins, 144, 1, title))
        << "this title draws the same whole and cut";

    view.DrawGraph(start, bins, 144, 600, 1, title);
    EXPECT_TRUE(view.thePicture == cut) << "the chart draws another title than the cut one";
    // The accessible name carries the cut text as well, not the whole title.
    EXPECT_EQ(view.accessibleName(), shown);
}

TEST(BarGraphClassTest, BinsComeFromTheFileOrStayEmpty)
{
    BarGraphClass view;
    const QDateTime start = utc(2024, 3, 7);
    QList<double> bins;
    const QTemporaryDir dir;
    const QString missing = dir.filePath("LOGDATA19.TXT");
    // A missing file, an empty path, or (below) an invalid start each leave the bins empty.
    view.GetBinnedUsageData(start, missing, bins, 144, 600);
    EXPECT_TRUE(bins.isEmpty());
    view.GetBinnedUsageData(start, QString(), bins, 144, 600);
    EXPECT_TRUE(bins.isEmpty());

    const QString path = dir.filePath("LOGDATA18.TXT");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const double t0 = UsageFixture::day0();
    file.write(UsageFixture::record(2, "n", "a", t0 + 10, t0 + 700));
    file.close();
    view.GetBinnedUsageData(QDateTime(), path, bins, 144, 600);
    EXPECT_TRUE(bins.isEmpty());
    // The one record runs from 10 s to 700 s after the fixture's day0; with 600-second bins those
    // 690 seconds reach into bins 0 and 1 only, so each counts 1 and bin 2 stays 0.
    view.GetBinnedUsageData(start, path, bins, 144, 600);
    ASSERT_EQ(bins.size(), 144);
    EXPECT_EQ(bins[0], 1);
    EXPECT_EQ(bins[1], 1);
    EXPECT_EQ(bins[2], 0);
}

} // namespace
