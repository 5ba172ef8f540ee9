#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class ListBox;
class QMenu;

// The window in which the user edits the favourite receivers. Its list is
// the only copy of the favourites while it is open; closing it saves them.
class WindowFavoriteKiwis : public QWidget
{
    Q_OBJECT

public:
    explicit WindowFavoriteKiwis(QWidget *parent = nullptr);

    ListBox &Listbox1() const { return *m_listbox1; }

    bool Listbox1_ContextualMenuAction(int itemIndex);
    bool Listbox1_ConstructContextualMenu(QMenu &menu, int x, int y);
    void Event_Open();
    bool Event_CancelClose(bool appQuitting);
    void LoadEntries();
    // Rewrites the application-data favourites file from the list; false
    // when it could not, or when the file was there but could not be read
    // (the old file then stays as it was).
    bool SaveEntries();
    // Whether the user has changed the list since it was loaded.
    bool listChanged() const;

    static constexpr int addEntryItem = 1;
    static constexpr int deleteEntryItem = 2;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void CreateControls();

    ListBox *m_listbox1 = nullptr;
    // The row selected when the contextual menu was built: what "Delete entry" removes.
    int m_deleteRow = -1;
    // Why the file could not be read when the window opened; it is then never rewritten.
    QString m_loadProblem;
    // The rows as loaded: a close that finds them unchanged leaves the file alone.
    QList<QStringList> m_loadedRows;
};

// The one favourites window, created, opened and shown on first use.
WindowFavoriteKiwis &windowFavoriteKiwis();
