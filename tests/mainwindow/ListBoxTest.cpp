/*
 * Tests ListBox, a table widget with columns of plain, editable or check-box cells, row tags, one
 * selected row, sorting with an optional compare hook, context-menu and background-paint hooks,
 * and whole-list loads. Most tests build a parentless ListBox with a column count, drive it
 * through its own methods or simulated mouse and key input, and read the result back through
 * cellText, rowTag, selectedRow and allCellTexts. The last tests hand it a ListBoxRows source of
 * many rows and check that it reads texts only for the rows it shows, and that changing such rows
 * keeps the others' texts and tags.
 */
#include "mainwindow/ListBox.h"
#include "mainwindow/ListBoxRows.h"
#include "support/HangBound.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The cases cover fixed pixels, "*" shares, "2*" weights and percentages of the available width;
// an empty spec splits evenly with the odd pixel going last (101 gives 50 and 51), missing entries
// act as "*" ("80" over 3 columns of 280 gives 80, 100, 100), and a fixed width past the available
// leaves "*" at 0, not negative.
TEST(ListBox, WidthListsShareTheWidth)
{
    struct Case {
        const char *widths;
        int columns;
        int available;
        QList<int> expected;
    };
    const Case cases[] = {
        {"80,*", 2, 786, {80, 706}},
        {"*,0,0,0", 4, 786, {786, 0, 0, 0}},
        {"", 2, 101, {50, 51}},
        {"25%,*", 2, 400, {100, 300}},
        {"2*,*", 2, 300, {200, 100}},
        {"80", 3, 280, {80, 100, 100}},
        {"500,*", 2, 300, {500, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ListBox::widthsFor(QString::fromLatin1(c.widths), c.columns, c.available), c.expected)
            << c.widths;
}

TEST(ListBox, CellsOfEachKind)
{
    ListBox list(nullptr, 3);
    list.setColumnType(1, ListBox::CellType::EditableText);
    list.setColumnType(2, ListBox::CellType::CheckBox);
    // Only two texts for three columns: the check-box cell reads as "" in allCellTexts below.
    const int row = list.addRow(QStringList{"plain", "edit"});
    EXPECT_EQ(row, 0);
    EXPECT_EQ(list.cellText(0, 0), "plain");
    EXPECT_FALSE(list.model()->flags(list.model()->index(0, 0)).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(list.model()->flags(list.model()->index(0, 1)).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(list.model()->flags(list.model()->index(0, 2)).testFlag(Qt::ItemIsUserCheckable));
    EXPECT_FALSE(list.cellCheck(0, 2));
    list.setCellCheck(0, 2, true);
    EXPECT_TRUE(list.cellCheck(0, 2));
    list.setCellText(0, 1, "changed");
    EXPECT_EQ(list.allCellTexts(), (QList<QStringList>{{"plain", "changed", ""}}));
    // Out-of-range writes are ignored rather than growing the list.
    list.setCellText(5, 0, "x");
    EXPECT_EQ(list.rowCount(), 1);
}

// Rows c, a, b; "a" sits at row 1, is tagged 5 and selected, so after sorting both its tag and the
// selection must have moved with it to row 0.
TEST(ListBox, RowTagsAndSelectionFollowTheRows)
{
    ListBox list(nullptr, 1);
    for (const char *text : {"c", "a", "b"})
        list.addRow(QString::fromLatin1(text));
    list.setRowTag(1, 5);
    EXPECT_EQ(list.rowTag(1).toInt(), 5);
    EXPECT_EQ(list.selectedRow(), -1);
    list.setSelectedRow(1);
    EXPECT_EQ(list.selectedRow(), 1);
    list.sort(0);
    EXPECT_EQ(list.allCellTexts(), (QList<QStringList>{{"a"}, {"b"}, {"c"}}));
    EXPECT_EQ(list.rowTag(0).toInt(), 5);
    EXPECT_EQ(list.selectedRow(), 0);
    list.setSelectedRow(-1);
    EXPECT_EQ(list.selectedRow(), -1);
    list.deleteAllRows();
    EXPECT_EQ(list.rowCount(), 0);
}

TEST(ListBox, CustomSortHookDecidesTheOrder)
{
    ListBox list(nullptr, 1);
    for (const char *text : {"10", "9", "100"})
        list.addRow(QString::fromLatin1(text));
    // As text the order would be "10" < "100" < "9"; compared as numbers and sorted descending it
    // must be 100, 10, 9. The hook answers negative, zero or positive like a comparator and never
    // uses the empty optional.
    list.compareRows = [&list](int a, int b, int column) -> std::optional<int> {
        const double x = list.cellText(a, column).toDouble();
        const double y = list.cellText(b, column).toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    };
    list.sort(0, Qt::DescendingOrder);
    EXPECT_EQ(list.allCellTexts(), (QList<QStringList>{{"100"}, {"10"}, {"9"}}));
}

TEST(ListBox, ContextualMenuHooksGetPositionAndItemIndex)
{
    ListBox list(nullptr, 1);
    list.resize(200, 200);
    list.addRow("one");
    int seenRow = -2;
    list.constructContextualMenu = [&](QMenu &menu, int x, int y) {
        seenRow = list.rowFromPoint(x, y);
        ListBox::addMenuItem(menu, "Add", 4);
        if (seenRow >= 0)
            ListBox::addMenuItem(menu, "Delete", 3);
        return true;
    };
    int chosen = -1;
    list.contextualMenuAction = [&](int index) {
        chosen = index;
        return false;
    };
    // contextualMenuItems runs the build hook at a point and returns the index each added item
    // carries: (5, 2) lies in row 0, so both items; (5, 190) is below the only row, so
    // rowFromPoint gives -1 and only "Add".
    EXPECT_EQ(list.contextualMenuItems(5, 2), (QList<int>{4, 3}));
    EXPECT_EQ(seenRow, 0);
    EXPECT_EQ(list.contextualMenuItems(5, 190), (QList<int>{4}));
    EXPECT_EQ(seenRow, -1);
    // The chosen index goes straight to the action hook, whether or not the menu ever listed it.
    list.chooseContextualMenuItem(3);
    EXPECT_EQ(chosen, 3);
}

TEST(ListBox, BackgroundHookPaintsUnderTheCells)
{
    ListBox list(nullptr, 2);
    list.resize(200, 100);
    list.addRow(QStringList{"a", "b"});
    list.setRowTag(0, 1);
    QList<QPair<int, int>> painted;
    // The hook is called for every shown cell; it fills with a colour the test then finds in the
    // grab.
    list.cellBackgroundPaint = [&](QPainter &g, int row, int column, const QRect &cell) {
        painted << qMakePair(row, column);
        g.fillRect(cell, QColor(208, 208, 255));
        return true;
    };
    list.show();
    const QImage image = list.viewport()->grab().toImage();
    EXPECT_TRUE(painted.contains(qMakePair(0, 0)));
    EXPECT_TRUE(painted.contains(qMakePair(0, 1)));
    const QRect cell = list.visualRect(list.model()->index(0, 1));
    // The pixel is sampled near the cell's right edge at mid-height, away from where the text is
    // drawn.
    EXPECT_EQ(image.pixelColor(cell.right() - 2, cell.center().y()), QColor(208, 208, 255));
}

TEST(ListBox, DoubleClickReportsTheRow)
{
    ListBox list(nullptr, 1);
    list.resize(200, 100);
    list.addRow("a");
    list.addRow("b");
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list, hangBoundMs));
    QSignalSpy spy(&list, &ListBox::rowDoubleClicked);
    const QRect rect = list.visualRect(list.model()->index(1, 0));
    // A real double click comes after a single click, so the spy must still see exactly one
    // rowDoubleClicked, for row 1.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, rect.center());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 1);
}

TEST(ListBox, ZeroWidthColumnsAreHiddenButKept)
{
    ListBox list(nullptr, 4);
    list.resize(300, 100);
    // The three zero-width columns are hidden but keep their texts, and the star column takes the
    // whole viewport width.
    list.setColumnWidths("*,0,0,0");
    list.addRow(QStringList{"a", "b", "c", "http://x"});
    EXPECT_TRUE(list.isColumnHidden(3));
    EXPECT_EQ(list.cellText(0, 3), "http://x");
    EXPECT_EQ(list.columnWidth(0), list.viewport()->width());
}

// With 200 rows in a 120 px list, the selected last row must be in view and the scroll bar at its
// end in both orders.
TEST(ListBox, SelectedRowComesIntoViewShownOrHidden)
{
    // A shown list scrolls at once; a hidden one when it is shown.
    for (const bool shownFirst : {true, false}) {
        ListBox list(nullptr, 1);
        list.resize(200, 120);
        if (shownFirst) {
            list.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&list, hangBoundMs));
        }
        for (int i = 0; i < 200; ++i)
            list.setSelectedRow(list.addRow(QString::number(i)));
        if (!shownFirst) {
            list.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&list, hangBoundMs));
        }
        const QRect last = list.visualRect(list.model()->index(199, 0));
        EXPECT_TRUE(list.viewport()->rect().intersects(last)) << (shownFirst ? "shown" : "hidden");
        EXPECT_EQ(list.verticalScrollBar()->value(), list.verticalScrollBar()->maximum());
    }
}

TEST(ListBox, WholeListsArriveInOneStep)
{
    ListBox list(nullptr, 2);
    list.addRow("old");
    list.setSelectedRow(0);
    QSignalSpy resets(list.model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(list.model(), &QAbstractItemModel::rowsInserted);
    QList<QStringList> rows;
    for (int i = 0; i < 1000; ++i)
        rows << QStringList{QString::number(i), "x", "beyond the columns"};
    // setRows must replace everything with one model reset and no row inserts; the third text of
    // each row is dropped beyond the two columns, the tags apply to rows 0 and 1 only, and the old
    // selection of "old" is cleared.
    list.setRows(rows, {QVariant(), 7});
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(inserts.count(), 0);
    ASSERT_EQ(list.rowCount(), 1000);
    EXPECT_EQ(list.allCellTexts().first(), (QStringList{"0", "x"}));
    EXPECT_FALSE(list.rowTag(0).isValid());
    EXPECT_EQ(list.rowTag(1), QVariant(7));
    EXPECT_FALSE(list.rowTag(2).isValid());
    EXPECT_EQ(list.selectedRow(), -1);

    // Two rows arrive in one insert, and the short row is padded with "".
    list.appendRows({{"a"}, {"b", "c"}});
    EXPECT_EQ(inserts.count(), 1);
    EXPECT_EQ(list.allCellTexts().mid(1000), (QList<QStringList>{{"a", ""}, {"b", "c"}}));
    // Growing adds blank rows in one more insert; shrinking to 3 drops rows from the end.
    list.setRowCount(1005);
    EXPECT_EQ(inserts.count(), 2);
    EXPECT_EQ(list.allCellTexts().last(), (QStringList{"", ""}));
    list.setRowCount(3);
    EXPECT_EQ(list.allCellTexts(), (QList<QStringList>{{"0", "x"}, {"1", "x"}, {"2", "x"}}));
}

TEST(ListBox, RowsShareOneFixedHeight)
{
    ListBox list(nullptr, 1);
    list.setRows({{"short"}, {"a long text that would wrap in a narrow column if rows were measured"}});
    // Rows are never measured, so the long text cannot make row 1 taller than row 0.
    EXPECT_EQ(list.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(list.rowHeight(0), list.rowHeight(1));
}

TEST(ListBox, UserChangesReportTheCell)
{
    ListBox list(nullptr, 2);
    list.setColumnType(0, ListBox::CellType::CheckBox);
    list.setColumnType(1, ListBox::CellType::EditableText);
    list.resize(300, 100);
    list.addRow(QStringList{"", "old"});
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list, hangBoundMs));
    QSignalSpy changed(&list, &ListBox::cellChanged);

    list.setCurrentIndex(list.model()->index(0, 0));
    // Space on the current check-box cell toggles it and reports cellChanged with (row, column) =
    // (0, 0).
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_TRUE(list.cellCheck(0, 0));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0), (QVariantList{0, 0}));

    list.edit(list.model()->index(0, 1));
    auto *editor = list.viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "new");
    QTest::keyClick(editor, Qt::Key_Return); // commits from the event loop
    EXPECT_TRUE(QTest::qWaitFor([&] { return list.cellText(0, 1) == "new"; }, hangBoundMs));
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1), (QVariantList{0, 1}));
}

TEST(ListBox, HeadingsTakeClicksOnlyWhenAsked)
{
    ListBox list(nullptr, 2);
    list.setHasHeading(true);
    list.resize(300, 100);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list, hangBoundMs));
    QHeaderView *header = list.horizontalHeader();
    QSignalSpy clicked(header, &QHeaderView::sectionClicked);
    // The point lies 5 px into section 1 at half the header's height; before
    // setHeadingClickable(true) the click must emit nothing.
    const QPoint second(header->sectionViewportPosition(1) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(clicked.count(), 0);
    list.setHeadingClickable(true);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, second);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 1);
}

namespace {

// Rows that make "r<row>c<column>" when read and count the reads; every
// seventh row is tagged.
class CountingRows : public ListBoxRows
{
public:
    // reads points at the caller's counter, which must outlive the rows; the ListBox owns this
    // object once setRows takes it.
    CountingRows(int rows, int *reads)
        : m_rows(rows)
        , m_reads(reads)
    {
    }
    int rowCount() const override { return m_rows; }
    QString cellText(int row, int column) const override
    {
        // Every read counts, including those made for sorting or by allCellTexts.
        ++*m_reads;
        return QStringLiteral("r%1c%2").arg(row).arg(column);
    }
    // Rows 0, 7, 14 and so on carry their own number as tag; 14 gives 14, 15 gives an invalid
    // QVariant.
    QVariant rowTag(int row) const override { return row % 7 == 0 ? QVariant(row) : QVariant(); }

private:
    int m_rows;
    int *m_reads;
};

} // namespace

TEST(ListBox, LongRowsMakeTextsOnlyForWhatIsShown)
{
    int reads = 0;
    ListBox list(nullptr, 2);
    list.resize(300, 200);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.addRow("status");
    // The source replaces the "status" row, so the count is 200,000 and not one more.
    list.setRows(std::make_unique<CountingRows>(200'000, &reads));
    list.scrollToBottom();
    list.viewport()->repaint();
    ASSERT_EQ(list.rowCount(), 200'000);
    // A page of rows, a few times over for layout and paint: never the list.
    EXPECT_GT(reads, 0);
    // 2000 reads allow a page of rows several times over, far below the 400,000 cells the list
    // holds.
    EXPECT_LT(reads, 2000);
    EXPECT_EQ(list.cellText(199'999, 1), "r199999c1");
    EXPECT_EQ(list.rowTag(14), QVariant(14));
    EXPECT_FALSE(list.rowTag(15).isValid());
    // Reads past the last row or the last column give an empty string.
    EXPECT_EQ(list.cellText(200'000, 0), QString());
    EXPECT_EQ(list.cellText(0, 2), QString());
}

// The first change to such rows keeps every other row's texts and tags.
TEST(ListBox, ChangingLongRowsKeepsTheOthers)
{
    struct Case {
        const char *what;
        std::function<void(ListBox &)> change;
        QList<QStringList> texts;
        QList<QVariant> tags;
    };
    // With 3 rows only row 0 is tagged (0 % 7 is 0), so each case shows where that tag goes: gone
    // after removing row 0, last after the descending sort.
    const Case cases[] = {
        {"cell text", [](ListBox &l) { l.setCellText(1, 1, "new"); },
         {{"r0c0", "r0c1"}, {"r1c0", "new"}, {"r2c0", "r2c1"}}, {0, {}, {}}},
        {"row removed", [](ListBox &l) { l.removeRow(0); }, {{"r1c0", "r1c1"}, {"r2c0", "r2c1"}}, {{}, {}}},
        {"row added", [](ListBox &l) { l.addRow("x"); },
         {{"r0c0", "r0c1"}, {"r1c0", "r1c1"}, {"r2c0", "r2c1"}, {"x", ""}}, {0, {}, {}, {}}},
        {"tag set", [](ListBox &l) { l.setRowTag(2, 5); },
         {{"r0c0", "r0c1"}, {"r1c0", "r1c1"}, {"r2c0", "r2c1"}}, {0, {}, 5}},
        {"sorted", [](ListBox &l) { l.sort(0, Qt::DescendingOrder); },
         {{"r2c0", "r2c1"}, {"r1c0", "r1c1"}, {"r0c0", "r0c1"}}, {{}, {}, 0}},
        {"emptied", [](ListBox &l) { l.deleteAllRows(); }, {}, {}},
    };
    // A fresh list and counter per case keep one change from carrying into the next.
    for (const Case &c : cases) {
        int reads = 0;
        ListBox list(nullptr, 2);
        list.setRows(std::make_unique<CountingRows>(3, &reads));
        c.change(list);
        EXPECT_EQ(list.allCellTexts(), c.texts) << c.what;
        QList<QVariant> tags;
        for (int r = 0; r < list.rowCount(); ++r)
            tags << list.rowTag(r);
        EXPECT_EQ(tags, c.tags) << c.what;
    }
}
