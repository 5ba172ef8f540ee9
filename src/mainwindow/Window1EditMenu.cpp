/*
 * Wires the Edit and File menu items to this window's handlers, and keeps "copy all text" enabled
 * only on tabs that have text to copy. AddMenuHandlers binds three items by name to actions. It
 * also registers Event_EnableMenuItems as the callback MainMenuBar uses to set item states. Each
 * accessor looks up its QAction through menuItem with a fixed string, which is the key the menu
 * bar knows the item by. Copy all puts the shown tab's content on the system clipboard: list boxes
 * through ListText::copyText, and the debug area as plain text.
 */
#include "mainwindow/Window1.h"

#include "app/MainMenuBar.h"
#include "mainwindow/ListText.h"

#include <QClipboard>
#include <QGuiApplication>

bool Window1::copyAllTextEnabled() const
{
    // These four pages are exactly the cases _EditCopyAllText_Action copies from; on any other tab
    // the item is disabled.
    const int page = m_TabPanelMain->currentIndex();
    return page == MainPage || page == LogsPage || page == DebugPage || page == RankingsPage;
}

void Window1::AddMenuHandlers()
{
    // Only these three items get handlers here; the other accessors below only look items up.
    MainMenuBar::bind(*this, QStringLiteral("EditClearList"), [this] { return _EditClearList_Action(); });
    MainMenuBar::bind(*this, QStringLiteral("FileIgnoreFileLocation"),
                      [this] { return _FileIgnoreFileLocation_Action(); });
    MainMenuBar::bind(*this, QStringLiteral("EditCopyAllText"), [this] { return _EditCopyAllText_Action(); });
    MainMenuBar::setEnableMenuItems(*this, [this] { Event_EnableMenuItems(); });
}

void Window1::Event_EnableMenuItems()
{
    // A missing item (null) is left alone rather than dereferenced.
    if (QAction *item = EditCopyAllText())
        item->setEnabled(copyAllTextEnabled());
}

bool Window1::_EditClearList_Action()
{
    // Clears whichever log list the logs popup selects, whatever tab is in front; with no list for
    // that index nothing happens.
    if (ListBox *list = shownLogList())
        list->deleteAllRows();
    return true;
}

bool Window1::_EditCopyAllText_Action()
{
    // The tab in front when the action fires picks the source; any other tab copies nothing, yet
    // the action still reports true.
    switch (m_TabPanelMain->currentIndex()) {
    case MainPage:
        CopyListboxtext(m_ListboxMain);
        break;
    case LogsPage:
        // With no list for the popup's index, the clipboard keeps its earlier contents.
        if (const ListBox *list = shownLogList())
            CopyListboxtext(list);
        break;
    case DebugPage:
        QGuiApplication::clipboard()->setText(m_TextAreaDebug->toPlainText());
        break;
    case RankingsPage:
        CopyListboxtext(m_ListboxRankings);
        break;
    default:
        break;
    }
    return true;
}

void Window1::CopyListboxtext(const ListBox *list)
{
    // All cell texts are joined by ListText::copyText into one string, which replaces the
    // clipboard contents.
    QGuiApplication::clipboard()->setText(ListText::copyText(list->allCellTexts()));
}

QAction *Window1::EditMenu() const
{
    // Each accessor passes on whatever menuItem yields for the name, so callers such as
    // Event_EnableMenuItems check the result for null.
    return menuItem(QStringLiteral("EditMenu"));
}

QAction *Window1::EditClearList() const
{
    return menuItem(QStringLiteral("EditClearList"));
}

QAction *Window1::EditAboutTarnwick() const
{
    return menuItem(QStringLiteral("EditAboutTarnwick"));
}

QAction *Window1::EditSelectAll() const
{
    return menuItem(QStringLiteral("EditSelectAll"));
}

QAction *Window1::EditSeparator2() const
{
    return menuItem(QStringLiteral("EditSeparator2"));
}

QAction *Window1::EditClear() const
{
    return menuItem(QStringLiteral("EditClear"));
}

QAction *Window1::EditPaste() const
{
    return menuItem(QStringLiteral("EditPaste"));
}

QAction *Window1::EditCopyAllText() const
{
    return menuItem(QStringLiteral("EditCopyAllText"));
}

QAction *Window1::EditCopy() const
{
    return menuItem(QStringLiteral("EditCopy"));
}

QAction *Window1::EditCut() const
{
    return menuItem(QStringLiteral("EditCut"));
}

QAction *Window1::EditSeparator1() const
{
    return menuItem(QStringLiteral("EditSeparator1"));
}

QAction *Window1::EditUndo() const
{
    return menuItem(QStringLiteral("EditUndo"));
}

QAction *Window1::EditCheckForLatestVersion() const
{
    return menuItem(QStringLiteral("EditCheckForLatestVersion"));
}

QAction *Window1::FileMenu() const
{
    return menuItem(QStringLiteral("FileMenu"));
}

QAction *Window1::FileQuit() const
{
    return menuItem(QStringLiteral("FileQuit"));
}

QAction *Window1::FileIgnoreFileLocation() const
{
    return menuItem(QStringLiteral("FileIgnoreFileLocation"));
}

QAction *Window1::FileClose() const
{
    return menuItem(QStringLiteral("FileClose"));
}

QAction *Window1::FileVisitWebsiteForInstructions() const
{
    return menuItem(QStringLiteral("FileVisitWebsiteForInstructions"));
}
