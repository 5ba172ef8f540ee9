#include "mainwindow/LogListBox.h"

#include "mainwindow/ListBoxModel.h"

#include <QResizeEvent>
#include <QShowEvent>

LogListBox::LogListBox(QWidget *parent)
    : QWidget(parent)
    , m_model(new ListBoxModel(this))
{
    m_model->setColumnCount(1);
    // The view takes the focus; the list itself is only its frame.
    setFocusPolicy(Qt::NoFocus);
}

// The view goes before the model it shows.
LogListBox::~LogListBox()
{
    delete m_view;
}

int LogListBox::columnCount() const
{
    return m_model->columnCount();
}

bool LogListBox::hasHeading() const
{
    return m_view && m_view->hasHeading();
}

int LogListBox::rowCount() const
{
    return m_model->rowCount();
}

int LogListBox::addRow(const QString &firstCell)
{
    const int row = rowCount();
    m_model->insertCells(row, QStringList{firstCell});
    return row;
}

void LogListBox::removeRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    m_model->removeRows(row, 1);
    if (m_view)
        return;
    // The selection moves with its row, as a view's would.
    if (row == m_selectedRow)
        m_selectedRow = -1;
    else if (row < m_selectedRow)
        --m_selectedRow;
}

void LogListBox::deleteAllRows()
{
    m_model->setRows(QList<QStringList>{});
    m_selectedRow = -1;
}

QString LogListBox::cellText(int row, int column) const
{
    return m_model->cellText(row, column);
}

int LogListBox::selectedRow() const
{
    return m_view ? m_view->selectedRow() : m_selectedRow;
}

void LogListBox::setSelectedRow(int row)
{
    if (m_view)
        m_view->setSelectedRow(row);
    else
        m_selectedRow = row >= 0 && row < rowCount() ? row : -1;
}

QList<QStringList> LogListBox::allCellTexts() const
{
    return m_model->allCellTexts();
}

ListBox *LogListBox::view()
{
    if (m_view)
        return m_view;
    m_view = new ListBox(m_model, this);
    m_view->setHasHeading(false);
    m_view->setGeometry(rect());
    // Hidden until now, so the view scrolls to the selected row when it shows.
    m_view->setSelectedRow(m_selectedRow);
    m_view->show();
    return m_view;
}

void LogListBox::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    emit viewShown(view());
}

void LogListBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_view)
        m_view->setGeometry(rect());
}
