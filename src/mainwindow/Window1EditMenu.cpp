#include "mainwindow/Window1.h"

#include "mainwindow/ListText.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

enum Page { MainPage = 0, LogsPage = 1, DebugPage = 6, RankingsPage = 7 };

} // namespace

bool Window1::copyAllTextEnabled() const
{
    const int page = m_TabPanelMain->currentIndex();
    return page == MainPage || page == LogsPage || page == DebugPage || page == RankingsPage;
}

void Window1::Event_EnableMenuItems()
{
}

bool Window1::_EditClearList_Action()
{
    if (ListBox *list = shownLogList())
        list->deleteAllRows();
    return true;
}

bool Window1::_EditCopyAllText_Action()
{
    switch (m_TabPanelMain->currentIndex()) {
    case MainPage:
        CopyListboxtext(m_ListboxMain);
        break;
    case LogsPage:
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
    QGuiApplication::clipboard()->setText(ListText::copyText(list->allCellTexts()));
}
