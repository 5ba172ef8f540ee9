#pragma once

#include "mainwindow/ListBoxModel.h"

#include <QList>
#include <QString>
#include <QTableView>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QMenu;
class QPainter;

// The program's multi-column list box, used by every list of every window:
// a table view over a ListBoxModel that holds the rows as plain values.
//
// Rows hold one cell per column; a cell is plain text, an editable text or a
// check box (per column, see setColumnType). Every row has an optional tag.
// The list allows one selected row at a time, has no grid and no horizontal
// scroll bar, and shows a heading row only when asked to. Rows all have one
// height, so a list of any length is laid out without measuring its rows.
//
// Hooks (all optional; set them once after construction):
//  - cellBackgroundPaint(painter, row, column, cellRect) -> true when the hook
//    has drawn the background; the text is drawn over it either way. A cell
//    the hook has drawn shows neither selection nor focus.
//  - constructContextualMenu(menu, x, y) -> true to show the menu. x and y are
//    the click position in the list's own coordinates, heading row included
//    (rowFromPoint(x, y) gives the row); a keyboard request passes (-1, -1).
//    Fill the menu with addMenuItem().
//  - contextualMenuAction(itemIndex) -> true when handled; itemIndex is the
//    index given to addMenuItem().
//  - compareRows(row1, row2, column) -> negative, 0 or positive to order two
//    rows for sort(); std::nullopt falls back to comparing the cell texts.
// Signals: rowDoubleClicked(row) when a row is double-clicked;
// cellChanged(row, column) when a cell's text or check box changes (by the
// user or by a setter; not for rows filled in one step);
// itemSelectionChanged() when the selected row changes.
class ListBox : public QTableView
{
    Q_OBJECT

public:
    using CellType = ListBoxModel::CellType;

    explicit ListBox(QWidget *parent = nullptr, int columns = 1);

    // Columns.
    int columnCount() const;
    void setColumnCount(int columns);
    void setHasHeading(bool shown);
    bool hasHeading() const;
    void setHeading(int column, const QString &text);
    QString heading(int column) const;
    // Whether a click on a heading reaches sectionClicked of the heading row
    // (off unless a list sorts by its headings).
    void setHeadingClickable(bool clickable);
    void setColumnType(int column, CellType type);
    CellType columnType(int column) const;
    // Widths as a comma-separated list: points ("80"), a percentage ("25%"),
    // or a share of what is left ("*", "2*"). An empty text shares the width
    // equally. Missing entries count as "*".
    void setColumnWidths(const QString &widths);
    QString columnWidths() const;
    // The pixel widths that a width list gives for the given number of columns
    // within the available width.
    static QList<int> widthsFor(const QString &widths, int columns, int available);

    // Rows.
    int rowCount() const;
    int addRow(const QString &firstCell = QString());
    int addRow(const QStringList &cells);
    void insertRowAt(int row, const QStringList &cells);
    // Whole lists in one step, however many rows: setRows replaces every row
    // (tags, when given, go to the rows in order), appendRows adds after the
    // last, setRowCount adds empty rows or drops rows from the end.
    void setRows(QList<QStringList> rows, const QList<QVariant> &tags = {});
    // Replaces every row by rows that make a cell's text when it is read
    // (long lists that are only shown, copied and searched).
    void setRows(std::unique_ptr<ListBoxRows> rows);
    // Empties the list and hands back the rows that make their texts when
    // read, for their room to serve the next ones; nullptr for plain rows.
    std::unique_ptr<ListBoxRows> takeRows();
    void appendRows(QList<QStringList> rows);
    void setRowCount(int rows);
    void removeRow(int row);
    void deleteAllRows();
    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString &text);
    bool cellCheck(int row, int column) const;
    void setCellCheck(int row, int column, bool checked);
    QVariant rowTag(int row) const;
    void setRowTag(int row, const QVariant &tag);
    // The selected row, -1 when none. Setting -1 clears the selection.
    int selectedRow() const;
    void setSelectedRow(int row);
    // The row at a position in the list's coordinates, -1 when it lies on no
    // row (the heading row, the frame, below the last row).
    int rowFromPoint(int x, int y) const;
    // Every row's cell texts, row by row.
    QList<QStringList> allCellTexts() const;

    // Sorting on demand with the compareRows hook (or by text), stable.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder);

    // Adds an item with a fixed index to a contextual menu.
    static void addMenuItem(QMenu &menu, const QString &text, int itemIndex);

    std::function<bool(QPainter &, int row, int column, const QRect &cell)> cellBackgroundPaint;
    std::function<bool(QMenu &, int x, int y)> constructContextualMenu;
    std::function<bool(int itemIndex)> contextualMenuAction;
    std::function<std::optional<int>(int row1, int row2, int column)> compareRows;

    // Opens the contextual menu as a right click at (x, y) of the list would,
    // without showing it; answers the item indexes it would show (empty: no menu).
    QList<int> contextualMenuItems(int x, int y);
    // Runs the contextual-menu action as if item itemIndex had been chosen.
    bool chooseContextualMenuItem(int itemIndex);

signals:
    void rowDoubleClicked(int row);
    void cellChanged(int row, int column);
    void itemSelectionChanged();

protected:
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void fitColumns();
    void openContextualMenu(const QPoint &at, const QPoint &globalAt);

    ListBoxModel *m_model;
    // The heading's sort indicator when a heading was pressed.
    std::optional<std::pair<int, Qt::SortOrder>> m_indicatorAtPress;
    QString m_widths;
    bool m_scrollOnShow = false;
};
