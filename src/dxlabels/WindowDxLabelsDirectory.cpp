// The editor's receiver pop-up: the public directory with the favourites in
// front of it, and the favourites window's button.
#include "dxlabels/WindowDxLabels.h"

#include "app/App.h"
#include "dxlabels/FavoritesFile.h"
#include "dxlabels/KiwiListClass.h"
#include "dxlabels/WindowFavoriteKiwis.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

void WindowDxLabels::GetKiwiList()
{
    if (KiwiListClass *old = app().theKiwiList) {
        // The replaced download ends with its object; nothing of it is delivered.
        old->abandon();
        old->deleteLater();
    }
    auto *list = new KiwiListClass(&app());
    app().theKiwiList = list;
    connect(list, &KiwiListClass::listReceived, this, [this, list] {
        // Only the latest download reaches an open window: an older page
        // would put the favourites in front a second time.
        if (app().theKiwiList == list && isVisible())
            KiwiListReceived();
    });
    list->Init();
}

void WindowDxLabels::KiwiListReceived()
{
    AddFavoriteKiwis();
    KiwiListClass *list = app().theKiwiList;
    QComboBox &popup = *PopupMenuKiwiList;
    {
        const QSignalBlocker blocker(popup);
        popup.clear();
        // The names are kept as they are drawn, cut once when read.
        if (list)
            popup.addItems(list->names);
        popup.setCurrentIndex(-1);
    }
    if (popup.count() > 0)
        popup.setCurrentIndex(0);
}

void WindowDxLabels::PopupMenuKiwiList_Change()
{
    const int row = PopupMenuKiwiList->currentIndex();
    const KiwiListClass *list = app().theKiwiList;
    if (row < 0 || !list || row >= list->count())
        return;
    TextFieldAddress->setText(list->urls.at(row));
    TextFieldPort->setText(QString::number(list->ports.at(row)));
}

void WindowDxLabels::AddFavoriteKiwis()
{
    KiwiListClass *list = app().theKiwiList;
    const QString path = FavoritesFile::mergeSourcePath();
    if (!list || path.isEmpty())
        return;
    QList<DirectoryEntry> entries;
    // Every favourite is listed as the directory's receivers are, its port
    // as read (0 without a number); the connection refuses a port it cannot
    // reach. The file itself is the favourites window's, and keeps it all.
    for (const FavoriteEntry &favorite : FavoritesFile::read(path)) {
        if (DirectoryEntry::hostFits(favorite.address))
            entries.append(DirectoryEntry{DirectoryEntry::shownName(favorite.name), favorite.address, favorite.port});
    }
    list->putInFront(entries);
}

void WindowDxLabels::PushButtonFavorites_Action()
{
    WindowFavoriteKiwis &favorites = windowFavoriteKiwis();
    favorites.show();
    favorites.raise();
    favorites.activateWindow();
}
