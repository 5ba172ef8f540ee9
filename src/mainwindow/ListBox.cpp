#include "mainwindow/ListBox.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <numeric>

namespace {

constexpr int rowTagRole = Qt::UserRole + 1;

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
        if (m_list->cellBackgroundPaint) {
            painter->save();
            m_list->cellBackgroundPaint(*painter, index.row(), index.column(), option.rect);
            painter->restore();
        }
        QStyledItemDelegate::paint(painter, option, index);
    }

private:
    ListBox *m_list;
};

} // namespace

ListBox::ListBox(QWidget *parent, int columns)
    : QTableWidget(parent)
{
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
    horizontalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    setItemDelegate(new BackgroundDelegate(this));
    setColumnCount(columns);

    connect(this, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { emit rowDoubleClicked(row); });
}

void ListBox::setColumnCount(int columns)
{
    QTableWidget::setColumnCount(columns);
    m_types.resize(columns, CellType::Text);
    for (int c = 0; c < columns; ++c) {
        if (!horizontalHeaderItem(c))
            setHorizontalHeaderItem(c, new QTableWidgetItem);
    }
    fitColumns();
}

void ListBox::setHasHeading(bool shown)
{
    horizontalHeader()->setVisible(shown);
}

bool ListBox::hasHeading() const
{
    return !horizontalHeader()->isHidden();
}

void ListBox::setHeading(int column, const QString &text)
{
    if (column < 0 || column >= columnCount())
        return;
    horizontalHeaderItem(column)->setText(text);
}

QString ListBox::heading(int column) const
{
    const QTableWidgetItem *item = horizontalHeaderItem(column);
    return item ? item->text() : QString();
}

void ListBox::setColumnType(int column, CellType type)
{
    if (column < 0 || column >= columnCount())
        return;
    m_types[column] = type;
    for (int r = 0; r < rowCount(); ++r) {
        QTableWidgetItem *old = item(r, column);
        QTableWidgetItem *fresh = makeItem(column, old ? old->text() : QString());
        if (old)
            fresh->setData(rowTagRole, old->data(rowTagRole));
        setItem(r, column, fresh);
    }
}

ListBox::CellType ListBox::columnType(int column) const
{
    return m_types.value(column, CellType::Text);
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

QList<int> ListBox::widthsFor(const QString &widths, int columns, int available)
{
    QList<int> result(columns, 0);
    QList<double> shares(columns, 0.0);
    const QStringList parts = widths.split(QLatin1Char(','));
    int fixed = 0;
    for (int c = 0; c < columns; ++c) {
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
    const int rest = std::max(0, available - fixed);
    int given = 0;
    int lastShared = -1;
    for (int c = 0; c < columns; ++c) {
        if (shares[c] > 0) {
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
        if (widths[c] > 0)
            horizontalHeader()->resizeSection(c, widths[c]);
    }
}

bool ListBox::viewportEvent(QEvent *event)
{
    // The viewport narrows when the vertical scroll bar appears.
    if (event->type() == QEvent::Resize)
        fitColumns();
    return QTableWidget::viewportEvent(event);
}

QTableWidgetItem *ListBox::makeItem(int column, const QString &text) const
{
    auto *cell = new QTableWidgetItem;
    switch (columnType(column)) {
    case CellType::Text:
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        cell->setText(text);
        break;
    case CellType::EditableText:
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        cell->setText(text);
        break;
    case CellType::CheckBox:
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        cell->setCheckState(Qt::Unchecked);
        cell->setText(text);
        break;
    }
    return cell;
}

QTableWidgetItem *ListBox::ensureItem(int row, int column)
{
    QTableWidgetItem *cell = item(row, column);
    if (!cell) {
        cell = makeItem(column, QString());
        setItem(row, column, cell);
    }
    return cell;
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
    insertRow(row);
    for (int c = 0; c < columnCount(); ++c)
        setItem(row, c, makeItem(c, cells.value(c)));
}

void ListBox::deleteAllRows()
{
    setRowCount(0);
}

QString ListBox::cellText(int row, int column) const
{
    const QTableWidgetItem *cell = item(row, column);
    return cell ? cell->text() : QString();
}

void ListBox::setCellText(int row, int column, const QString &text)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    ensureItem(row, column)->setText(text);
}

bool ListBox::cellCheck(int row, int column) const
{
    const QTableWidgetItem *cell = item(row, column);
    return cell && cell->checkState() == Qt::Checked;
}

void ListBox::setCellCheck(int row, int column, bool checked)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    ensureItem(row, column)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

QVariant ListBox::rowTag(int row) const
{
    const QTableWidgetItem *cell = item(row, 0);
    return cell ? cell->data(rowTagRole) : QVariant();
}

void ListBox::setRowTag(int row, const QVariant &tag)
{
    if (row < 0 || row >= rowCount() || columnCount() == 0)
        return;
    ensureItem(row, 0)->setData(rowTagRole, tag);
}

int ListBox::selectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ListBox::setSelectedRow(int row)
{
    if (row < 0 || row >= rowCount()) {
        clearSelection();
        setCurrentIndex(QModelIndex());
        return;
    }
    selectRow(row);
    // Laying out a hidden list for every new row is wasted: the 20 log lists
    // that do not show scroll once, when they are shown.
    if (isVisible())
        scrollTo(model()->index(row, 0));
    else
        m_scrollOnShow = true;
}

void ListBox::showEvent(QShowEvent *event)
{
    QTableWidget::showEvent(event);
    if (!std::exchange(m_scrollOnShow, false))
        return;
    if (const int row = selectedRow(); row >= 0)
        scrollTo(model()->index(row, 0));
}

int ListBox::rowFromPoint(int x, int y) const
{
    if (x < 0 || y < 0 || x >= viewport()->width())
        return -1;
    return rowAt(y);
}

QList<QStringList> ListBox::allCellTexts() const
{
    QList<QStringList> rows;
    rows.reserve(rowCount());
    for (int r = 0; r < rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < columnCount(); ++c)
            cells << cellText(r, c);
        rows << cells;
    }
    return rows;
}

void ListBox::sort(int column, Qt::SortOrder order)
{
    const int rows = rowCount();
    QList<int> order_(rows);
    std::iota(order_.begin(), order_.end(), 0);
    auto compare = [this, column](int a, int b) {
        if (compareRows) {
            if (const std::optional<int> result = compareRows(a, b, column))
                return *result;
        }
        return cellText(a, column).compare(cellText(b, column));
    };
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        const int result = compare(a, b);
        return order == Qt::AscendingOrder ? result < 0 : result > 0;
    });
    const int selected = selectedRow();
    QList<QList<QTableWidgetItem *>> taken(rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columnCount(); ++c)
            taken[r] << takeItem(r, c);
    }
    int newSelected = -1;
    for (int r = 0; r < rows; ++r) {
        const int from = order_[r];
        if (from == selected)
            newSelected = r;
        for (int c = 0; c < columnCount(); ++c)
            setItem(r, c, taken[from][c]);
    }
    setSelectedRow(newSelected);
}

void ListBox::addMenuItem(QMenu &menu, const QString &text, int itemIndex)
{
    QAction *action = menu.addAction(text);
    action->setData(itemIndex);
}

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

void ListBox::contextMenuEvent(QContextMenuEvent *event)
{
    if (!constructContextualMenu) {
        QTableWidget::contextMenuEvent(event);
        return;
    }
    const bool byMouse = event->reason() == QContextMenuEvent::Mouse;
    const QPoint at = byMouse ? event->pos() : QPoint(-1, -1);
    QMenu menu(this);
    if (!constructContextualMenu(menu, at.x(), at.y()) || menu.isEmpty())
        return;
    const QAction *chosen = menu.exec(event->globalPos());
    if (chosen)
        chooseContextualMenuItem(chosen->data().toInt());
    event->accept();
}
