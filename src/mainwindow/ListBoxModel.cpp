/*
 * Keeps rows in one of two forms: a ListBoxRows object in m_rows, read through on demand, or plain
 * per-row lists in m_cells, m_tags and m_checks, and never both at once. Every write to a row,
 * column shrink or reorder first calls holdTexts, which copies the ListBoxRows into the plain
 * lists and drops them, so the plain lists are only ever changed. m_tags and m_checks stay empty
 * until some row needs an entry and are then padded to one entry per row; insertInto and
 * reorderList keep that alignment on inserts and reorders. Each change is bracketed by the
 * matching Qt model signals so attached views stay consistent.
 */
#include "mainwindow/ListBoxModel.h"

#include "mainwindow/ListBoxRows.h"
#include "platform/TextUtil.h"

#include <algorithm>
#include <utility>

namespace {

// Keeps a per-row list that is either empty (never used) or one entry per row.
template<typename T>
void insertInto(QList<T> &list, int row, int count)
{
    if (!list.isEmpty())
        list.insert(row, count, T());
}

// Entry i of the result is old entry order[i]; for example, order {2,0,1} turns [a,b,c] into
// [c,a,b]. An empty list holds nothing to reorder and stays empty.
template<typename T>
void reorderList(QList<T> &list, const QList<int> &order)
{
    if (list.isEmpty())
        return;
    QList<T> sorted;
    sorted.reserve(list.size());
    for (const int from : order)
        sorted.append(std::move(list[from]));
    list = std::move(sorted);
}

} // namespace

ListBoxModel::ListBoxModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

ListBoxModel::~ListBoxModel() = default;

int ListBoxModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_rows ? m_rows->rowCount() : int(m_cells.size());
}

int ListBoxModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_types.size());
}

bool ListBoxModel::isCell(int row, int column) const
{
    // Uses rowCount() so the bounds hold in both storage forms; a stored row may have fewer texts
    // than there are columns and still be a valid cell.
    return row >= 0 && row < rowCount() && column >= 0 && column < m_types.size();
}

void ListBoxModel::holdTexts()
{
    if (!m_rows)
        return;
    // Moving m_rows out first means that, once this returns, every reader takes the plain lists;
    // the ListBoxRows are destroyed when the function ends.
    const std::unique_ptr<const ListBoxRows> rows = std::move(m_rows);
    const int count = rows->rowCount();
    m_cells.reserve(count);
    for (int r = 0; r < count; ++r) {
        QStringList cells;
        cells.reserve(m_types.size());
        for (int c = 0; c < m_types.size(); ++c)
            cells << rows->cellText(r, c);
        m_cells << std::move(cells);
        if (QVariant tag = rows->rowTag(r); tag.isValid()) {
            // The first valid tag sizes m_tags to every row; later resizes to the same count
            // change nothing.
            m_tags.resize(count);
            m_tags[r] = std::move(tag);
        }
    }
}

QVariant ListBoxModel::data(const QModelIndex &index, int role) const
{
    if (!isCell(index.row(), index.column()))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        // The view gets the shortened text, while the edit role hands an editor the whole text.
        return shownText(index.row(), index.column());
    case Qt::EditRole:
        return cellText(index.row(), index.column());
    case Qt::CheckStateRole:
        if (columnType(index.column()) != CellType::CheckBox)
            return QVariant();
        return cellCheck(index.row(), index.column()) ? Qt::Checked : Qt::Unchecked;
    default:
        return QVariant();
    }
}

bool ListBoxModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!isCell(index.row(), index.column()))
        return false;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        setCellText(index.row(), index.column(), value.toString());
        return true;
    case Qt::CheckStateRole:
        // Only Qt::Checked counts as checked; Qt::PartiallyChecked stores unchecked.
        setCellCheck(index.row(), index.column(), value.toInt() == Qt::Checked);
        return true;
    default:
        return false;
    }
}

Qt::ItemFlags ListBoxModel::flags(const QModelIndex &index) const
{
    if (!isCell(index.row(), index.column()))
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    switch (columnType(index.column())) {
    case CellType::Text:
        break;
    case CellType::EditableText:
        result |= Qt::ItemIsEditable;
        break;
    case CellType::CheckBox:
        result |= Qt::ItemIsUserCheckable;
        break;
    }
    return result;
}

QVariant ListBoxModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_headings.value(section);
    return QVariant();
}

bool ListBoxModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // row + count is summed in 64 bits so a huge count cannot wrap around and slip past the bound.
    if (parent.isValid() || row < 0 || count <= 0 || row + qint64(count) > rowCount())
        return false;
    holdTexts();
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    m_cells.remove(row, count);
    if (!m_tags.isEmpty())
        m_tags.remove(row, count);
    if (!m_checks.isEmpty())
        m_checks.remove(row, count);
    endRemoveRows();
    return true;
}

void ListBoxModel::setColumnCount(int columns)
{
    columns = std::max(columns, 0);
    const int old = int(m_types.size());
    if (columns > old) {
        beginInsertColumns(QModelIndex(), old, columns - 1);
        m_types.resize(columns, CellType::Text);
        m_headings.resize(columns);
        endInsertColumns();
    } else if (columns < old) {
        // Shrinking trims stored texts past the new last column; growing pads no row, since
        // missing texts already read as empty.
        holdTexts();
        beginRemoveColumns(QModelIndex(), columns, old - 1);
        m_types.resize(columns);
        m_headings.resize(columns);
        for (QStringList &cells : m_cells) {
            if (cells.size() > columns)
                cells.resize(columns);
        }
        endRemoveColumns();
    }
}

void ListBoxModel::setHeading(int column, const QString &text)
{
    if (column < 0 || column >= m_headings.size() || m_headings.at(column) == text)
        return;
    m_headings[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

QString ListBoxModel::heading(int column) const
{
    return m_headings.value(column);
}

void ListBoxModel::setColumnType(int column, CellType type)
{
    if (column < 0 || column >= m_types.size() || m_types.at(column) == type)
        return;
    m_types[column] = type;
    // The whole column is announced because its flags and check-state data depend on the type.
    if (rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

ListBoxModel::CellType ListBoxModel::columnType(int column) const
{
    return m_types.value(column, CellType::Text);
}

void ListBoxModel::insertCells(int row, QStringList cells)
{
    holdTexts();
    // An out-of-range row is clamped: row 99 in a list of 3 rows appends at row 3, and -1 inserts
    // at row 0.
    row = std::clamp(row, 0, int(m_cells.size()));
    beginInsertRows(QModelIndex(), row, row);
    m_cells.insert(row, std::move(cells));
    insertInto(m_tags, row, 1);
    insertInto(m_checks, row, 1);
    endInsertRows();
}

void ListBoxModel::appendRows(QList<QStringList> rows)
{
    if (rows.isEmpty())
        return;
    holdTexts();
    const int first = int(m_cells.size());
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    insertInto(m_tags, first, int(rows.size()));
    insertInto(m_checks, first, int(rows.size()));
    m_cells.append(std::move(rows));
    endInsertRows();
}

void ListBoxModel::setRows(QList<QStringList> rows, const QList<QVariant> &tags)
{
    beginResetModel();
    m_rows.reset();
    m_cells = std::move(rows);
    m_tags.clear();
    if (!tags.isEmpty()) {
        // Extra tags are dropped and rows without one get an invalid QVariant; with no tags m_tags
        // stays empty.
        m_tags = tags;
        m_tags.resize(m_cells.size());
    }
    m_checks.clear();
    endResetModel();
}

void ListBoxModel::setRows(std::unique_ptr<ListBoxRows> rows)
{
    exchangeRows(std::move(rows));
}

std::unique_ptr<ListBoxRows> ListBoxModel::takeRows()
{
    return exchangeRows(nullptr);
}

std::unique_ptr<ListBoxRows> ListBoxModel::exchangeRows(std::unique_ptr<ListBoxRows> rows)
{
    beginResetModel();
    m_cells.clear();
    m_tags.clear();
    m_checks.clear();
    // After the swap, the parameter holds the previous ListBoxRows (or nullptr), which is
    // returned.
    std::swap(m_rows, rows);
    endResetModel();
    return rows;
}

void ListBoxModel::setRowCount(int rows)
{
    rows = std::max(rows, 0);
    // Converting first makes m_cells.size() the true row count; the shrinking branch then relies
    // on removeRows for its own signals.
    holdTexts();
    const int old = int(m_cells.size());
    if (rows < old) {
        removeRows(rows, old - rows);
    } else if (rows > old) {
        beginInsertRows(QModelIndex(), old, rows - 1);
        m_cells.resize(rows);
        insertInto(m_tags, old, rows - old);
        insertInto(m_checks, old, rows - old);
        endInsertRows();
    }
}

QString ListBoxModel::cellText(int row, int column) const
{
    // With ListBoxRows the bounds are checked here; for plain rows value() makes columns past the
    // stored texts read as empty.
    if (m_rows)
        return isCell(row, column) ? m_rows->cellText(row, column) : QString();
    if (row < 0 || row >= m_cells.size())
        return QString();
    return m_cells.at(row).value(column);
}

QString ListBoxModel::shownText(int row, int column) const
{
    if (m_rows)
        return isCell(row, column) ? m_rows->shownText(row, column) : QString();
    return TextUtil::shortened(cellText(row, column));
}

QList<QStringList> ListBoxModel::allCellTexts() const
{
    QList<QStringList> rows;
    rows.reserve(rowCount());
    for (int r = 0; r < rowCount(); ++r) {
        QStringList cells;
        cells.reserve(columnCount());
        for (int c = 0; c < columnCount(); ++c)
            cells << cellText(r, c);
        rows << std::move(cells);
    }
    return rows;
}

void ListBoxModel::setCellText(int row, int column, const QString &text)
{
    if (!isCell(row, column))
        return;
    holdTexts();
    QStringList &cells = m_cells[row];
    // An empty text past the stored texts changes nothing, because that cell already reads as
    // empty, so the row is not grown; an equal text emits nothing either.
    if (column >= cells.size()) {
        if (text.isEmpty())
            return;
        cells.resize(column + 1);
    } else if (cells.at(column) == text) {
        return;
    }
    cells[column] = text;
    emitCellChanged(row, column, Qt::DisplayRole);
}

bool ListBoxModel::cellCheck(int row, int column) const
{
    // An empty m_checks, or a bit array shorter than the column, reads as unchecked.
    if (row < 0 || row >= m_checks.size())
        return false;
    const QBitArray &checks = m_checks.at(row);
    return column >= 0 && column < checks.size() && checks.testBit(column);
}

void ListBoxModel::setCellCheck(int row, int column, bool checked)
{
    // Returning when nothing would change avoids both the conversion and a cellChanged signal.
    if (!isCell(row, column) || cellCheck(row, column) == checked)
        return;
    holdTexts();
    // The first check sizes m_checks to every row; afterwards this resize is a no-op.
    m_checks.resize(m_cells.size());
    QBitArray &checks = m_checks[row];
    if (column >= checks.size())
        checks.resize(column + 1);
    checks.setBit(column, checked);
    emitCellChanged(row, column, Qt::CheckStateRole);
}

QVariant ListBoxModel::rowTag(int row) const
{
    if (m_rows)
        return row >= 0 && row < rowCount() ? m_rows->rowTag(row) : QVariant();
    return m_tags.value(row);
}

void ListBoxModel::setRowTag(int row, const QVariant &tag)
{
    // Checking column 0 also rejects every row when the list has no columns.
    if (!isCell(row, 0))
        return;
    holdTexts();
    m_tags.resize(m_cells.size());
    m_tags[row] = tag;
    // The background hook may paint by the tag.
    emit dataChanged(index(row, 0), index(row, int(m_types.size()) - 1), {Qt::UserRole});
}

void ListBoxModel::reorder(const QList<int> &order)
{
    // Only the length is checked; order must name each row exactly once.
    if (order.size() != rowCount())
        return;
    holdTexts();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // newRowOf is the inverse of order: for order {2,0,1}, old row 2 becomes row 0, row 0 becomes
    // row 1 and row 1 becomes row 2.
    QList<int> newRowOf(order.size());
    for (qsizetype i = 0; i < order.size(); ++i)
        newRowOf[order.at(i)] = int(i);
    reorderList(m_cells, order);
    reorderList(m_tags, order);
    reorderList(m_checks, order);
    // Persistent indexes, such as the view's selection and current index, are remapped so that
    // they follow their rows.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &kept : before)
        after << index(newRowOf.value(kept.row(), kept.row()), kept.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ListBoxModel::emitCellChanged(int row, int column, int role)
{
    // Only the one cell and the one role are reported, so views redraw only that cell.
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell, {role});
}
