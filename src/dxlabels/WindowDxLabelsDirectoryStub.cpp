// The receiver pop-up and the favourites come with the public directory
// download; until then the editor offers no receivers to pick from.
#include "dxlabels/WindowDxLabels.h"

void WindowDxLabels::PopupMenuKiwiList_Change()
{
}

void WindowDxLabels::PushButtonFavorites_Action()
{
}

void WindowDxLabels::AddFavoriteKiwis()
{
}

void WindowDxLabels::KiwiListReceived()
{
}

void WindowDxLabels::GetKiwiList()
{
}
