#pragma once

#include <QAbstractTableModel>
#include <QBitArray>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <memory>

class ListBoxRows;

// The rows of a ListBox as plain values: per row its cell texts, the check
// states of its cells and an optional tag. A row holds only the texts it was
// given; cells past them read as empty, so a row costs what it shows.
//
// The view is given each cell's text cut to TextUtil::shownCharacters with
// the mark (the display role), wherever the rows came from: laying out a
// line costs time in proportion to its length. What the list holds, copies
// and hands on (cellText, allCellTexts) and what an editor of the cell gets
// (the edit role) stay whole.
//
// Whole lists arrive in one step (setRows, appendRows, setRowCount): one
// reset or one insert for the view, however many rows. A long list that is
// only shown can instead come as ListBoxRows, which make a cell's text when
// it is read; the first change to a row turns them into plain rows.
class ListBoxModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum class CellType { Text, EditableText, CheckBox };

    explicit ListBoxModel(QObject *parent = nullptr);
    ~ListBoxModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    void setColumnCount(int columns);
    void setHeading(int column, const QString &text);
    QString heading(int column) const;
    void setColumnType(int column, CellType type);
    CellType columnType(int column) const;

    // Rows. Out-of-range rows and columns are ignored on writing and read as
    // empty.
    void insertCells(int row, QStringList cells);
    void appendRows(QList<QStringList> rows);
    // Replaces every row; tags, when given, go to the rows in order.
    void setRows(QList<QStringList> rows, const QList<QVariant> &tags = {});
    // Replaces every row by rows that make their texts when read.
    void setRows(std::unique_ptr<ListBoxRows> rows);
    // Empties the list and hands back the rows it showed, so that their room
    // can serve the next ones; nullptr when it held plain rows.
    std::unique_ptr<ListBoxRows> takeRows();
    // Grows with empty rows or drops rows from the end.
    void setRowCount(int rows);

    QString cellText(int row, int column) const;
    // The cell's text as the view draws it.
    QString shownText(int row, int column) const;
    // Every row's cell texts, one per column.
    QList<QStringList> allCellTexts() const;
    void setCellText(int row, int column, const QString &text);
    bool cellCheck(int row, int column) const;
    void setCellCheck(int row, int column, bool checked);
    QVariant rowTag(int row) const;
    void setRowTag(int row, const QVariant &tag);

    // Puts the rows in a new order: order[i] is the row that becomes row i.
    // Selections and other kept indexes move with their rows.
    void reorder(const QList<int> &order);

private:
    bool isCell(int row, int column) const;
    // Turns ListBoxRows into plain rows before a row changes.
    void holdTexts();
    // Every row replaced by the given ListBoxRows (none: no rows); the old
    // ListBoxRows, if the list had them, are handed back.
    std::unique_ptr<ListBoxRows> exchangeRows(std::unique_ptr<ListBoxRows> rows);
    void emitCellChanged(int row, int column, int role);

    // One entry per row. Tags and check states are kept only once a row has
    // one (the lists stay empty until then), so a long list of plain texts
    // costs its texts and little more.
    QList<QStringList> m_cells;
    // When set, the rows; the lists above are empty then.
    std::unique_ptr<ListBoxRows> m_rows;
    QList<QVariant> m_tags;
    QList<QBitArray> m_checks;
    QStringList m_headings;
    QList<CellType> m_types;
};
