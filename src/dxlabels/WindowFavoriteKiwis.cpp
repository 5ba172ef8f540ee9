/*
 * Lets the user edit favourite receivers as URL, port and name rows in an editable three-column
 * list, loaded from the favourites file in the application data folder when the window opens.
 * Closing writes the rows back only when they differ from those loaded, and never over a file that
 * could not be read. Each close also has the DX-label editor download the directory again, so its
 * receiver pop-up shows the favourites in front. The context menu adds a placeholder row or
 * deletes the selected one.
 */
#include "dxlabels/WindowFavoriteKiwis.h"

#include "dxlabels/FavoritesFile.h"
#include "dxlabels/WindowDxLabels.h"
#include "mainwindow/ListBox.h"
#include "mainwindow/Window1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QVBoxLayout>

namespace {
void reportFileProblem(const QString &line)
{
    // File problems go to the main window's debug lines, not to a dialog.
    window1().AppendDebugLine(line);
}
} // namespace

WindowFavoriteKiwis::WindowFavoriteKiwis(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("WindowFavoriteKiwis"));
    setWindowTitle(QStringLiteral("Favorite Kiwis"));
    // Each close deletes the window, so windowFavoriteKiwis() makes a new one, which reads the
    // file again.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(600, 400);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    CreateControls();
}

void WindowFavoriteKiwis::CreateControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_listbox1 = new ListBox(this, 3);
    m_listbox1->setObjectName(QStringLiteral("Listbox1"));
    // The port column is fixed at 60; URL and name share the rest of the width 2 to 3.
    m_listbox1->setColumnWidths(QStringLiteral("2*,60,3*"));
    m_listbox1->setHasHeading(true);
    m_listbox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(m_listbox1);

    m_listbox1->constructContextualMenu = [this](QMenu &menu, int x, int y) {
        return Listbox1_ConstructContextualMenu(menu, x, y);
    };
    m_listbox1->contextualMenuAction = [this](int itemIndex) {
        return Listbox1_ContextualMenuAction(itemIndex);
    };
}

bool WindowFavoriteKiwis::Listbox1_ContextualMenuAction(int itemIndex)
{
    if (itemIndex == addEntryItem) {
        // The new row holds placeholder text and port 8073 for the user to overwrite.
        m_listbox1->addRow(QStringList{QStringLiteral("Kiwi URL"), QStringLiteral("8073"),
                                       QStringLiteral("Kiwi Name")});
    } else if (itemIndex == deleteEntryItem) {
        // The row saved when the menu was built is checked again against the current row count.
        if (m_deleteRow >= 0 && m_deleteRow < m_listbox1->rowCount())
            m_listbox1->removeRow(m_deleteRow);
    }
    return true;
}

bool WindowFavoriteKiwis::Listbox1_ConstructContextualMenu(QMenu &menu, int, int)
{
    ListBox::addMenuItem(menu, QStringLiteral("Add entry"), addEntryItem);
    // The row is the selected one, wherever the click was.
    m_deleteRow = m_listbox1->selectedRow();
    // With no selected row only "Add entry" is offered.
    if (m_deleteRow >= 0)
        ListBox::addMenuItem(menu, QStringLiteral("Delete entry"), deleteEntryItem);
    return true;
}

void WindowFavoriteKiwis::Event_Open()
{
    // Every column is editable, port included; it is kept as text until saved.
    for (int column = 0; column < 3; ++column)
        m_listbox1->setColumnType(column, ListBox::CellType::EditableText);
    m_listbox1->setHeading(0, QStringLiteral("URL"));
    m_listbox1->setHeading(1, QStringLiteral("Port"));
    m_listbox1->setHeading(2, QStringLiteral("Name"));
    LoadEntries();
}

bool WindowFavoriteKiwis::Event_CancelClose(bool)
{
    // Only the user's change is written: a file untouched in the window
    // keeps its bytes (its encoding, its comment lines, its other entries).
    if (listChanged())
        SaveEntries();
    // This runs on every close, changed or not; windowDxLabels() makes and shows the editor if
    // none is open.
    windowDxLabels().GetKiwiList();
    return false;
}

void WindowFavoriteKiwis::LoadEntries()
{
    m_listbox1->deleteAllRows();
    const QString path = FavoritesFile::applicationDataPath();
    // A non-empty problem also stops SaveEntries from writing.
    const QList<FavoriteEntry> entries = FavoritesFile::read(path, &m_loadProblem);
    if (!m_loadProblem.isEmpty())
        reportFileProblem(QLatin1String("Could not read ") + path + QLatin1String(": ") + m_loadProblem
                          + QLatin1String("; the favourites window will not save"));
    for (const FavoriteEntry &entry : entries) {
        m_listbox1->addRow(QStringList{entry.address, QString::number(entry.port), entry.name});
    }
    // The loaded texts are kept to tell a real edit from none; a cell typed back to its old text
    // counts as unchanged.
    m_loadedRows = m_listbox1->allCellTexts();
}

bool WindowFavoriteKiwis::listChanged() const
{
    return m_listbox1->allCellTexts() != m_loadedRows;
}

bool WindowFavoriteKiwis::SaveEntries()
{
    // A file that could not be read is kept as it is: the list would replace
    // favourites it never showed.
    if (!m_loadProblem.isEmpty())
        return false;
    const QString path = FavoritesFile::applicationDataPath();
    QString problem;
    // A failed write with no problem text reports nothing.
    if (FavoritesFile::write(path, m_listbox1->allCellTexts(), &problem))
        return true;
    if (!problem.isEmpty())
        reportFileProblem(QLatin1String("Could not write ") + path + QLatin1String(": ") + problem);
    return false;
}

void WindowFavoriteKiwis::closeEvent(QCloseEvent *event)
{
    // Event_CancelClose returns false, so every close is accepted.
    if (Event_CancelClose(false))
        event->ignore();
    else
        event->accept();
}

WindowFavoriteKiwis &windowFavoriteKiwis()
{
    // The open window is found among the top-level windows; a closed one is
    // hidden and on its way out.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *window = qobject_cast<WindowFavoriteKiwis *>(widget);
        if (window && !window->isHidden())
            return *window;
    }
    // Event_Open runs before show, so the rows are there when the window is first drawn.
    auto *window = new WindowFavoriteKiwis;
    window->Event_Open();
    window->show();
    return *window;
}
