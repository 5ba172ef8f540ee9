#pragma once

#include <QStandardItemModel>

#include <set>

// A pop-up's items, noting each row whose shown text anything asked for:
// what the control and its list measured or drew.
class ReadRowsModel : public QStandardItemModel
{
public:
    using QStandardItemModel::QStandardItemModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole)
            m_readRows.insert(index.row());
        return QStandardItemModel::data(index, role);
    }

    std::size_t readRows() const { return m_readRows.size(); }
    void forgetReadRows() { m_readRows.clear(); }

private:
    mutable std::set<int> m_readRows;
};
