// The Rankings tab: the public ranking list, ranked by SNR, with the user's
// own receivers marked, search, and each receiver's page or SNR graph.
#include "mainwindow/Window1.h"

#include "BuildConfig.h"
#include "mainwindow/DownloadLimitNote.h"
#include "platform/SystemServices.h"
#include "platform/TextUtil.h"
#include "rankings/RankingRows.h"
#include "rankings/RankingSearch.h"
#include "rankings/SnrGraphWindow.h"
#include "rankings/WebAddress.h"

#include <QUrl>

#include <limits>

namespace {

// Background of rows whose tag is a number from 1 to the qint32 maximum, filled by
// ListboxRankings_CellBackgroundPaint.
const QColor ownReceiverColor(208, 208, 255);
// Item number of the context menu's graph entry; ListboxRankings_ContextualMenuAction acts on no
// other number.
constexpr int snrGraphItem = 3;
constexpr int nameColumn = 2;
// Read for opening and graphing; the widths "70,70,*,0" give this column zero width.
constexpr int addressColumn = 3;

} // namespace

// A function-local static: it starts as BuildConfig::rankingUrl, and setRankingListUrlForTesting
// changes it for every later request.
QString &Window1::rankingListAddress()
{
    static QString address = QString::fromLatin1(BuildConfig::rankingUrl);
    return address;
}

void Window1::setRankingListUrlForTesting(const QString &url)
{
    rankingListAddress() = url;
}

// Clears the last list and shows one status row in a single wide column; the reply arrives later
// in GetKiwiListSocket_PageReceived.
void Window1::UpdateRankings()
{
    kiwiSdrListString.clear();
    ListBox *list = ListboxRankings();
    list->deleteAllRows();
    list->setColumnWidths(QStringLiteral("*,0,0,0"));
    list->addRow(QStringLiteral("Getting rankings..."));
    HttpSocket *socket = GetKiwiListSocket();
    // Unique, so repeated refreshes never connect the handler twice and build the list twice per
    // reply.
    connect(socket, &HttpSocket::pageReceived, this, &Window1::GetKiwiListSocket_PageReceived,
            Qt::UniqueConnection);
    // A lambda cannot be connected uniquely: drop the earlier one first.
    disconnect(socket, &HttpSocket::error, this, nullptr);
    connect(socket, &HttpSocket::error, this, [socket](int code) {
        DownloadLimitNote::noteError(*socket, code, QStringLiteral("Rankings list download"));
    });
    // A new request abandons one still outstanding, so a late reply never
    // lands on a list that has been started again.
    socket->get(rankingListAddress());
}

void Window1::GetKiwiListSocket_PageReceived(const QString &, int, const HttpSocket::Headers &,
                                             const QByteArray &body)
{
    kiwiSdrListString = body; // shared with the reply, read in place
    ListboxRankings()->addRow(QStringLiteral("Got KiwiSDR List"));
    UpdateRankingsList();
}

void Window1::UpdateRankingsList()
{
    ListBox *list = ListboxRankings();
    list->addRow(QStringLiteral("If the list does not update, please try again"));
    // With no body, only the status rows stay.
    if (kiwiSdrListString.isEmpty())
        return;

    QStringList reportedNames;
    for (const KiwiSDRClass &slot : std::as_const(KiwiSDR))
        reportedNames << slot.name;
    list->setColumnWidths(QStringLiteral("70,70,*,0"));
    // The receivers replace the status rows in one step.
    list->setRows(std::make_unique<RankingRows>(kiwiSdrListString, reportedNames));
}

bool Window1::ListboxRankings_CellBackgroundPaint(QPainter *g, int row, int, QRect cell)
{
    const ListBox *list = ListboxRankings();
    // The row tag decides: a tag of 0, a negative one, one past the qint32 maximum or an invalid
    // one returns false and fills nothing.
    if (row >= list->rowCount())
        return false;
    const QVariant tag = list->rowTag(row);
    if (!tag.isValid())
        return false;
    const qint64 value = tag.toLongLong();
    if (value < 1 || value > std::numeric_limits<qint32>::max())
        return false;
    g->setRenderHint(QPainter::Antialiasing, false);
    g->fillRect(cell, ownReceiverColor);
    return true;
}

void Window1::ListboxRankings_DoubleClick()
{
    const ListBox *list = ListboxRankings();
    const int row = list->selectedRow();
    // No selected row: nothing to open.
    if (row < 0)
        return;
    const QString address = list->cellText(row, addressColumn);
    const QUrl url = WebAddress::url(address);
    // Text with a scheme other than http or https, with no host or over WebAddress::longestAddress
    // characters is refused, and so is an invalid URL.
    if (!WebAddress::isWebAddress(address) || !url.isValid()) {
        AppendDebugLine(QStringLiteral("Not opened, not a web address: ") + TextUtil::shortened(address));
        return;
    }
    SystemServices::openUrl(url);
}

bool Window1::ListboxRankings_ConstructContextualMenu(QMenu *menu, int x, int y)
{
    // Negative coordinates clear the remembered row and return false.
    if (x < 0 || y < 0) {
        contextualRow = -1;
        return false;
    }
    const ListBox *list = ListboxRankings();
    // Kept for ListboxRankings_ContextualMenuAction; the graph item is offered only when the point
    // is on a row.
    contextualRow = list->rowFromPoint(x, y);
    if (contextualRow >= 0 && contextualRow < list->rowCount())
        ListBox::addMenuItem(*menu, QStringLiteral("S/N Ratio Graph"), snrGraphItem);
    return true;
}

bool Window1::ListboxRankings_ContextualMenuAction(int itemIndex)
{
    const ListBox *list = ListboxRankings();
    // The row is checked again: the list may have been rebuilt since the menu was made.
    if (itemIndex != snrGraphItem || contextualRow < 0 || contextualRow >= list->rowCount())
        return false;
    const QString address = list->cellText(static_cast<int>(contextualRow), addressColumn);
    if (!WebAddress::isWebAddress(address)) {
        AppendDebugLine(QStringLiteral("No graph, not a web address: ") + TextUtil::shortened(address));
        return false;
    }
    // Parented to this window; the graph window deletes itself when closed, so the pointer is not
    // kept.
    auto *window = new SnrGraphWindow(this);
    window->init(address);
    return false;
}

void Window1::TextFieldRankingSearch_TextChange()
{
    const QString text = TextFieldRankingSearch()->text();
    // An emptied field keeps the last term and position.
    if (text.isEmpty())
        return;
    rankingSearchNumber = 0;
    rankingsSearchString = text;
    DoRankingSearch(0);
}

void Window1::PushButtonRankingFindPrev_Action()
{
    // Stops at match 0.
    rankingSearchNumber = qMax<qint64>(rankingSearchNumber - 1, 0);
    DoRankingSearch(rankingSearchNumber);
}

void Window1::PushButtonRankingFindNext_Action()
{
    // Capped at the qint64 maximum, so the count cannot overflow.
    if (rankingSearchNumber < std::numeric_limits<qint64>::max())
        ++rankingSearchNumber;
    DoRankingSearch(rankingSearchNumber);
}

void Window1::DoRankingSearch(qint64 n)
{
    ListBox *list = ListboxRankings();
    QStringList names;
    // The names are read on each search, so a rebuilt list is searched as it stands now.
    for (int row = 0; row < list->rowCount(); ++row)
        names << list->cellText(row, nameColumn);
    const int row = RankingSearch::matchRow(names, rankingsSearchString, n);
    // A negative row (no match) leaves the selection as it was.
    if (row >= 0)
        list->setSelectedRow(row);
}
