// The SNR tab: the history of the receiver chosen in its pop-up.
#include "mainwindow/Window1.h"

#include "rankings/SnrGraphingClass.h"
#include "rankings/SnrSocket.h"

void Window1::PopupMenuSNRsKiwiSelect_Change()
{
    RequestSnrOfChosenReceiver();
}

void Window1::PushButtonRefreshSnr_Action()
{
    RequestSnrOfChosenReceiver();
}

void Window1::RequestSnrOfChosenReceiver()
{
    // The row reads address:port, whole in its data (the text shown may be
    // cut); without a scheme it goes out as plain http. An emptied pop-up
    // names no receiver: nothing to ask.
    const QString chosen = PopupMenuSNRsKiwiSelect()->currentData().toString();
    if (chosen.isEmpty())
        return;
    CanvasSnrGraphs()->theSocket->get(chosen + QStringLiteral("/snr"));
}
