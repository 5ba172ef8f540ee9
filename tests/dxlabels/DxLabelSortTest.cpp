/*
 * Drives the DX label editor against a FakeDxReceiver to check that clicking a column heading
 * sorts the label list and that clicking it again reverses the order. SetUp points the app's
 * marker preferences at the fake receiver's local port and stores three labels. It then shows a
 * WindowDxLabels, presses Connect and waits until all three rows arrive. Each test clicks headings
 * through the header's viewport and reads the cell texts back one column at a time. TearDown
 * deletes the window before ending the directory download that the editor started.
 */
#include "EndDirectoryDownload.h"

// The label list sorts when the user clicks a heading with the mouse.
#include "app/App.h"
#include "dxlabels/DxLabelRows.h"
#include "dxlabels/WindowDxLabels.h"
#include "mainwindow/ListBox.h"
#include "support/FakeDxReceiver.h"
#include "support/HangBound.h"
#include "support/SettingsReset.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Column = DxLabelRows::Column;

class DxLabelSortTest : public ::testing::Test
{
protected:
    CleanSettings settings;

    void SetUp() override
    {
        ASSERT_TRUE(receiver.listen());
        App &a = app();
        a.prefsAddressMarkers = "127.0.0.1";
        a.prefsPortMarkers = QString::number(receiver.port());
        a.prefsUserNameMarkers = "tester";
        a.prefsAdminMarkers = false;
        a.prefsMarkerRangeLow = 0;
        a.prefsMarkerRangeHigh = 30000;
        // The frequencies 600, 7050.5 and 14074 sort differently as numbers than as text, where
        // the order would be 14074, 600, 7050.5. The ascending Freq expectation below therefore
        // shows a numeric sort.
        receiver.store.add(14074, "FT8", 2);
        receiver.store.add(7050.5, "Net Control", 3 + 16);
        receiver.store.add(600, "Beacon", 15 + 7 * 16);
        window = new WindowDxLabels;
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, hangBoundMs));
        window->PushButtonConnect->click();
        // The test waits on the row count rather than a fixed delay because the labels arrive
        // asynchronously. hangBoundMs bounds the wait, so a stalled connection fails the test
        // instead of hanging it.
        ASSERT_TRUE(QTest::qWaitFor([this] { return list()->rowCount() == 3; }, hangBoundMs));
    }

    void TearDown() override
    {
        // window is a QPointer, so if the window has already been destroyed this deletes null,
        // which is a no-op.
        delete window;
        endDirectoryDownload();
    }

    ListBox *list() const { return window->ListboxMarkers; }

    void clickHeading(int column)
    {
        QHeaderView *header = list()->horizontalHeader();
        // Clicks the middle of the section, found as its viewport position plus half its width.
        // For example, a section at x=100 that is 80 wide is clicked at x=140, at half the
        // header's height.
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }

    QStringList column(int c) const
    {
        QStringList texts;
        for (int row = 0; row < list()->rowCount(); ++row)
            texts << list()->cellText(row, c);
        return texts;
    }

    FakeDxReceiver receiver;
    QPointer<WindowDxLabels> window;
};

// The clicks run in order and each expectation depends on the one before. The first Freq click
// sorts ascending, the second reverses it, and a click on Name starts that column ascending again.
TEST_F(DxLabelSortTest, ClickingAHeadingSortsByItsColumnAndAgainReverses)
{
    ASSERT_TRUE(list()->hasHeading());
    const struct {
        int column;
        QStringList expected;
    } clicks[] = {
        {Column::Freq, {"600", "7050.5", "14074"}},
        {Column::Freq, {"14074", "7050.5", "600"}},
        {Column::Name, {"Beacon", "FT8", "Net Control"}},
    };
    for (const auto &click : clicks) {
        clickHeading(click.column);
        EXPECT_EQ(column(click.column), click.expected) << click.column;
    }
    // After the loop the header's sort indicator must sit on the last column clicked.
    EXPECT_EQ(list()->horizontalHeader()->sortIndicatorSection(), int(Column::Name));
}

// The selected label stays selected, and its fields shown, when the rows move.
TEST_F(DxLabelSortTest, TheSelectedLabelMovesWithItsRow)
{
    clickHeading(Column::Freq);
    // After the ascending sort, Beacon, the lowest frequency, is at row 0. Reversing three rows
    // must move it to row 2, with the name field still showing it.
    list()->setSelectedRow(0);
    ASSERT_EQ(list()->cellText(0, Column::Name), "Beacon");
    clickHeading(Column::Freq);
    EXPECT_EQ(list()->selectedRow(), 2);
    EXPECT_EQ(list()->cellText(list()->selectedRow(), Column::Name), "Beacon");
    EXPECT_EQ(window->TextFieldName->text(), "Beacon");
}

} // namespace
