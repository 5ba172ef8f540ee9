#pragma once

#include "mainwindow/ListBox.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class ListBoxModel;

// One receiver's log list. The window has one per receiver slot and shows one
// at a time, so each keeps its rows in a model from the start and makes its
// table view (a ListBox over that model) only when it first shows, or when
// asked for it: a list that is never shown costs its rows and a plain widget.
//
// The rows read and change the same way whether the view exists or not.
// viewShown(view) is emitted each time the list becomes visible, with its view.
class LogListBox : public QWidget
{
    Q_OBJECT

public:
    explicit LogListBox(QWidget *parent = nullptr);
    ~LogListBox() override;

    int columnCount() const;
    bool hasHeading() const;
    int rowCount() const;
    int addRow(const QString &firstCell);
    void removeRow(int row);
    void deleteAllRows();
    QString cellText(int row, int column) const;
    // The selected row, -1 when none. Setting -1 clears the selection.
    int selectedRow() const;
    void setSelectedRow(int row);
    QList<QStringList> allCellTexts() const;

    // The table view over the rows, made now if the list has none yet.
    ListBox *view();
    // The view if it has been made, else nullptr.
    ListBox *madeView() const { return m_view; }

signals:
    void viewShown(ListBox *view);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ListBoxModel *m_model;
    QPointer<ListBox> m_view;
    // The selected row while there is no view to keep it.
    int m_selectedRow = -1;
};
