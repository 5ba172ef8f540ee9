/*
 * Shows rows of cell texts from a ListBoxModel as a table that selects one whole row, and lets its
 * owner hook in through callable members. cellBackgroundPaint paints under a cell through the
 * delegate, compareRows orders rows for sort, and constructContextualMenu with
 * contextualMenuAction builds and answers the right-click menu. Row and cell calls pass straight
 * to the model; the view keeps only the width text, a pending scroll and the sort indicator seen
 * at a press. widthsFor turns the width text into pixels, and fitColumns applies them whenever the
 * column count, the text or the viewport's size changes.
 */
#include "mainwindow/ListBox.h"

#include "mainwindow/ListBoxRows.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

// Lets the list's background hook draw under a cell's text.
class BackgroundDelegate : public QStyledItemDelegate
{
public:
    explicit BackgroundDelegate(ListBox *list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // A copy, so clearing state flags changes only this cell's drawing.
        QStyleOptionViewItem shown(option);
        if (m_list->cellBackgroundPaint) {
            // Saved and restored around the hook, so the pen, brush or clip it sets do not carry
            // over into the text drawn next.
            painter->save();
            const bool filled = m_list->cellBackgroundPaint(*painter, index.row(), index.column(), option.rect);
            painter->restore();
            // The hook's fill marks the row whatever its state: the selection,
            // and the tinted frame of the current cell, would be drawn over it.
            if (filled)
                shown.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        }
        QStyledItemDelegate::paint(painter, shown, index);
    }

    // A line edit takes 32,767 characters unless told otherwise: a longer
    // value would reach the editor cut and go back cut when it closes.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            const qsizetype length = index.data(Qt::EditRole).toString().size();
            const qsizetype longest = std::numeric_limits<int>::max();
            // The limit never falls below the editor's own maximum nor rises past what an int
            // holds. A 40,000-character value gets 40,000; a 10-character one keeps the default of
            // 32,767.
            line->setMaxLength(int(std::clamp<qsizetype>(length, line->maxLength(), longest)));
        }
        return editor;
    }

private:
    ListBox *m_list;
};

} // namespace

ListBox::ListBox(QWidget *parent, int columns)
    : QTableView(parent)
    , m_model(new ListBoxModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(false);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::SelectedClicked);
    setDragEnabled(false);
    setTabKeyNavigation(false); // Tab moves the focus on, as in every other control
    setSortingEnabled(false);
    verticalHeader()->hide();
    // One height for every row: the view never measures a row.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    // A click on a heading flips the heading's sort indicator before
    // sectionClicked reaches anyone. Whoever sorts on the click sets the
    // indicator itself, so it sees the indicator as it was before the click.
    QHeaderView *heading = horizontalHeader();
    connect(heading, &QHeaderView::sectionPressed, this, [this, heading] {
        m_indicatorAtPress = std::make_pair(heading->sortIndicatorSection(), heading->sortIndicatorOrder());
    });
    connect(heading, &QHeaderView::sectionClicked, this, [this, heading] {
        // exchange empties the saved pair, so each press restores the indicator at most once. A
        // click with no recorded press leaves the indicator as the heading set it.
        if (const auto before = std::exchange(m_indicatorAtPress, std::nullopt))
            heading->setSortIndicator(before->first, before->second);
    });
    setItemDelegate(new BackgroundDelegate(this));
    // setColumnCount also fits the columns; with no width text yet, every column takes an equal
    // share.
    setColumnCount(columns);

    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { emit rowDoubleClicked(index.row()); });
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                // A tag is no cell of its own.
                if (roles == QList<int>{Qt::UserRole})
                    return;
                // Example: a change from (2, 0) to (3, 1) emits cellChanged four times, once per
                // cell.
                for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
                    for (int c = topLeft.column(); c <= bottomRight.column(); ++c)
                        emit cellChanged(r, c);
                }
            });
    // Connected after setModel, which creates the selection model read here.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { emit itemSelectionChanged(); });
}

int ListBox::columnCount() const
{
    return m_model->columnCount();
}

void ListBox::setColumnCount(int columns)
{
    m_model->setColumnCount(columns);
    fitColumns();
}

void ListBox::setHasHeading(bool shown)
{
    horizontalHeader()->setVisible(shown);
}

bool ListBox::hasHeading() const
{
    // isHidden follows only the heading's own setVisible, so the answer holds while the list
    // itself is not shown.
    return !horizontalHeader()->isHidden();
}

void ListBox::setHeading(int column, const QString &text)
{
    m_model->setHeading(column, text);
}

QString ListBox::heading(int column) const
{
    return m_model->heading(column);
}

void ListBox::setHeadingClickable(bool clickable)
{
    horizontalHeader()->setSectionsClickable(clickable);
}

void ListBox::setColumnType(int column, CellType type)
{
    m_model->setColumnType(column, type);
}

ListBox::CellType ListBox::columnType(int column) const
{
    return m_model->columnType(column);
}

void ListBox::setColumnWidths(const QString &widths)
{
    m_widths = widths;
    fitColumns();
}

QString ListBox::columnWidths() const
{
    return m_widths;
}

// Example: "50,*,2*,10%" over 4 columns and 400 pixels fixes 50 and 40, leaving 310 for shares of
// 1 and 2 out of 3. That gives 103 and 206, and the pixel lost to rounding goes to the last shared
// column, making it 207, for 400 in all.
QList<int> ListBox::widthsFor(const QString &widths, int columns, int available)
{
    QList<int> result(columns, 0);
    QList<double> shares(columns, 0.0);
    const QStringList parts = widths.split(QLatin1Char(','));
    int fixed = 0;
    for (int c = 0; c < columns; ++c) {
        // A column past the last part, or an empty part, counts as "*". An unreadable or
        // non-positive number gives 0, which fitColumns turns into a hidden column.
        const QString part = c < parts.size() ? parts.at(c).trimmed() : QString();
        bool ok = false;
        if (part.isEmpty() || part == QLatin1String("*")) {
            shares[c] = 1.0;
        } else if (part.endsWith(QLatin1Char('*'))) {
            const double share = part.chopped(1).toDouble(&ok);
            shares[c] = ok && share > 0 ? share : 0.0;
        } else if (part.endsWith(QLatin1Char('%'))) {
            const double percent = part.chopped(1).toDouble(&ok);
            result[c] = ok && percent > 0 ? int(available * percent / 100.0) : 0;
            fixed += result[c];
        } else {
            const double points = part.toDouble(&ok);
            result[c] = ok && points > 0 ? int(points) : 0;
            fixed += result[c];
        }
    }
    const double totalShares = std::accumulate(shares.begin(), shares.end(), 0.0);
    // Fixed widths past the available room leave 0 for the shared columns, which are then hidden
    // too.
    const int rest = std::max(0, available - fixed);
    int given = 0;
    int lastShared = -1;
    for (int c = 0; c < columns; ++c) {
        if (shares[c] > 0) {
            // totalShares is above 0 here, since at least this column has a share.
            result[c] = int(rest * shares[c] / totalShares);
            given += result[c];
            lastShared = c;
        }
    }
    // Rounding leftovers go to the last shared column so the widths fill the list.
    if (lastShared >= 0)
        result[lastShared] += rest - given;
    return result;
}

void ListBox::fitColumns()
{
    const QList<int> widths = widthsFor(m_widths, columnCount(), viewport()->width());
    for (int c = 0; c < columnCount(); ++c) {
        setColumnHidden(c, widths[c] == 0);
        // A hidden column keeps its last width.
        if (widths[c] > 0)
            horizontalHeader()->resizeSection(c, widths[c]);
    }
}

bool ListBox::viewportEvent(QEvent *event)
{
    // The viewport narrows when the vertical scroll bar appears.
    if (event->type() == QEvent::Resize)
        fitColumns();
    return QTableView::viewportEvent(event);
}

int ListBox::rowCount() const
{
    return m_model->rowCount();
}

int ListBox::addRow(const QString &firstCell)
{
    return addRow(QStringList{firstCell});
}

int ListBox::addRow(const QStringList &cells)
{
    const int row = rowCount();
    insertRowAt(row, cells);
    return row;
}

void ListBox::insertRowAt(int row, const QStringList &cells)
{
    // Cells beyond the column count are dropped before they reach the model.
    m_model->insertCells(row, cells.mid(0, columnCount()));
}

void ListBox::setRows(QList<QStringList> rows, const QList<QVariant> &tags)
{
    m_model->setRows(std::move(rows), tags);
}

void ListBox::setRows(std::unique_ptr<ListBoxRows> rows)
{
    m_model->setRows(std::move(rows));
}

std::unique_ptr<ListBoxRows> ListBox::takeRows()
{
    return m_model->takeRows();
}

void ListBox::appendRows(QList<QStringList> rows)
{
    m_model->appendRows(std::move(rows));
}

void ListBox::setRowCount(int rows)
{
    m_model->setRowCount(rows);
}

void ListBox::removeRow(int row)
{
    m_model->removeRows(row, 1);
}

void ListBox::deleteAllRows()
{
    m_model->setRows(QList<QStringList>());
}

QString ListBox::cellText(int row, int column) const
{
    return column < columnCount() ? m_model->cellText(row, column) : QString();
}

void ListBox::setCellText(int row, int column, const QString &text)
{
    m_model->setCellText(row, column, text);
}

bool ListBox::cellCheck(int row, int column) const
{
    return m_model->cellCheck(row, column);
}

void ListBox::setCellCheck(int row, int column, bool checked)
{
    m_model->setCellCheck(row, column, checked);
}

QVariant ListBox::rowTag(int row) const
{
    return m_model->rowTag(row);
}

void ListBox::setRowTag(int row, const QVariant &tag)
{
    m_model->setRowTag(row, tag);
}

int ListBox::selectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    // Single selection leaves at most one selected row; -1 means none.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ListBox::setSelectedRow(int row)
{
    // A row out of range clears both the selection and the current index, so no row stays marked
    // or current.
    if (row < 0 || row >= rowCount()) {
        clearSelection();
        setCurrentIndex(QModelIndex());
        return;
    }
    selectRow(row);
    // Laying out a hidden list for every new row is wasted: the log lists
    // that do not show scroll once, when they are shown.
    if (isVisible())
        scrollTo(m_model->index(row, 0));
    else
        m_scrollOnShow = true;
}

void ListBox::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    // exchange clears the flag, so only the first show after a selection made while hidden
    // scrolls.
    if (!std::exchange(m_scrollOnShow, false))
        return;
    if (const int row = selectedRow(); row >= 0)
        scrollTo(m_model->index(row, 0));
}

int ListBox::rowFromPoint(int x, int y) const
{
    // The heading row and the frame lie outside the viewport.
    const QPoint at = viewport()->mapFrom(this, QPoint(x, y));
    // The coordinates are the list's own. A negative point, or one above, left of or right of the
    // viewport, is no row, and rowAt gives -1 below the last row.
    if (x < 0 || y < 0 || at.x() < 0 || at.y() < 0 || at.x() >= viewport()->width())
        return -1;
    return rowAt(at.y());
}

QList<QStringList> ListBox::allCellTexts() const
{
    return m_model->allCellTexts();
}

// Sorts a list of row indices, not the rows, then has the model reorder once. compareRows may
// answer nullopt for a pair to fall back on comparing cell text. The sort is stable, and
// descending order tests result > 0 rather than reversing the list, so rows that compare equal
// keep their order either way.
void ListBox::sort(int column, Qt::SortOrder order)
{
    QList<int> rows(rowCount());
    std::iota(rows.begin(), rows.end(), 0);
    auto compare = [this, column](int a, int b) {
        if (compareRows) {
            if (const std::optional<int> result = compareRows(a, b, column))
                return *result;
        }
        return cellText(a, column).compare(cellText(b, column));
    };
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        const int result = compare(a, b);
        return order == Qt::AscendingOrder ? result < 0 : result > 0;
    });
    const int selected = selectedRow();
    m_model->reorder(rows);
    // rows[i] is the old row now at position i, so indexOf finds where the selected row went. With
    // rows [2, 0, 1], old row 0 is now row 1.
    setSelectedRow(selected < 0 ? -1 : int(rows.indexOf(selected)));
}

void ListBox::addMenuItem(QMenu &menu, const QString &text, int itemIndex)
{
    QAction *action = menu.addAction(text);
    // The item index travels in the action's data, which contextualMenuItems and
    // openContextualMenu read back.
    action->setData(itemIndex);
}

// Builds the menu without showing it, to list the item indices the hook would offer at that point.
// The list is empty when no hook is set or the hook declines.
QList<int> ListBox::contextualMenuItems(int x, int y)
{
    QList<int> items;
    if (!constructContextualMenu)
        return items;
    QMenu menu;
    if (!constructContextualMenu(menu, x, y))
        return items;
    for (const QAction *action : menu.actions())
        items << action->data().toInt();
    return items;
}

bool ListBox::chooseContextualMenuItem(int itemIndex)
{
    return contextualMenuAction ? contextualMenuAction(itemIndex) : false;
}

bool ListBox::event(QEvent *event)
{
    // A right click on the heading row or the frame is passed up to the list
    // itself, already in its coordinates.
    if (event->type() == QEvent::ContextMenu && constructContextualMenu) {
        auto *request = static_cast<QContextMenuEvent *>(event);
        // Other reasons go on to QTableView.
        if (request->reason() == QContextMenuEvent::Mouse) {
            openContextualMenu(request->pos(), request->globalPos());
            request->accept();
            return true;
        }
    }
    return QTableView::event(event);
}

void ListBox::contextMenuEvent(QContextMenuEvent *event)
{
    if (!constructContextualMenu) {
        QTableView::contextMenuEvent(event);
        return;
    }
    // Clicks on the rows arrive in the viewport's coordinates.
    const bool byMouse = event->reason() == QContextMenuEvent::Mouse;
    // A keyboard request has no point. It passes (-1, -1), which rowFromPoint answers with -1.
    openContextualMenu(byMouse ? viewport()->mapTo(this, event->pos()) : QPoint(-1, -1), event->globalPos());
    event->accept();
}

void ListBox::openContextualMenu(const QPoint &at, const QPoint &globalAt)
{
    QMenu menu(this);
    // No menu shows when the hook declines or adds no items.
    if (!constructContextualMenu(menu, at.x(), at.y()) || menu.isEmpty())
        return;
    // exec returns null when the menu is dismissed, and then nothing is chosen.
    if (const QAction *chosen = menu.exec(globalAt))
        chooseContextualMenuItem(chosen->data().toInt());
}
