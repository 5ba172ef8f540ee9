/*
 * Places each widget by its design rectangle, run through anchoredRect against the reference's
 * present size and shifted from the reference's coordinates into its page's. This happens on every
 * setGeometry and, while the page is hidden, on each resize of the reference that the event filter
 * sees. Each entry remembers the rectangle it last set. Once the widget's geometry differs from
 * that along an axis, place keeps the widget's own position and size on that axis.
 */
#include "mainwindow/AnchorLayout.h"

#include <QEvent>
#include <QWidget>

AnchorLayout::AnchorLayout(QWidget *page, QWidget *reference, QSize designSize)
    : QLayout(page)
    , m_reference(reference)
    , m_designSize(designSize)
{
    // The rectangles are absolute, so there are no margins; with no constraint the empty hint and
    // zero minimum below never size the page.
    setContentsMargins(0, 0, 0, 0);
    setSizeConstraint(QLayout::SetNoConstraint);
    // A layout on the reference itself hears its resizes through setGeometry; one on a page below
    // it needs the filter.
    if (reference != page)
        reference->installEventFilter(this);
}

AnchorLayout::~AnchorLayout()
{
    for (const Entry &entry : std::as_const(m_entries))
        delete entry.item;
}

void AnchorLayout::addWidget(QWidget *widget, const QRect &rect, Qt::Edges locks)
{
    addChildWidget(widget);
    // lastSet starts null, so the first place does not read the widget's earlier geometry as a
    // move by other code.
    m_entries.append({new QWidgetItem(widget), rect, locks, QRect(), false, false});
    place(m_entries.last());
}

// Example: design (10, 20, 100×30) at a design size of 400×300 and a size of 500×350 gives dx 100
// and dy 50. Left and Right locked make it 200 wide, Right alone moves its left to 110, Bottom
// alone moves its top to 70, and an axis without its far edge locked stays as designed.
QRect AnchorLayout::anchoredRect(const QRect &design, Qt::Edges locks, QSize designSize, QSize size)
{
    const int dx = size.width() - designSize.width();
    const int dy = size.height() - designSize.height();
    QRect rect = design;
    if (locks.testFlag(Qt::RightEdge)) {
        if (locks.testFlag(Qt::LeftEdge))
            rect.setWidth(design.width() + dx);
        else
            rect.moveLeft(design.left() + dx);
    }
    if (locks.testFlag(Qt::BottomEdge)) {
        if (locks.testFlag(Qt::TopEdge))
            rect.setHeight(design.height() + dy);
        else
            rect.moveTop(design.top() + dy);
    }
    return rect;
}

void AnchorLayout::addItem(QLayoutItem *item)
{
    // Items without a design rectangle stay where their owner puts them.
    m_entries.append({item, item->geometry(), Qt::Edges(), QRect(), false, false});
}

QLayoutItem *AnchorLayout::itemAt(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).item : nullptr;
}

QLayoutItem *AnchorLayout::takeAt(int index)
{
    if (index < 0 || index >= m_entries.size())
        return nullptr;
    // The taken item leaves the list, so the destructor no longer deletes it.
    return m_entries.takeAt(index).item;
}

int AnchorLayout::count() const
{
    return int(m_entries.size());
}

QSize AnchorLayout::sizeHint() const
{
    return {};
}

QSize AnchorLayout::minimumSize() const
{
    return {0, 0};
}

void AnchorLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    for (Entry &entry : m_entries)
        place(entry);
}

bool AnchorLayout::eventFilter(QObject *watched, QEvent *event)
{
    // A tab panel lays out only the page that shows; the others' widgets are
    // placed here, so that whatever sizes or draws them meanwhile sees the
    // reference's present size.
    if (watched == m_reference && event->type() == QEvent::Resize) {
        const QWidget *page = parentWidget();
        if (page && !page->isVisible()) {
            for (Entry &entry : m_entries)
                place(entry);
        }
    }
    return QLayout::eventFilter(watched, event);
}

void AnchorLayout::place(Entry &entry)
{
    QWidget *page = parentWidget();
    QWidget *widget = entry.item->widget();
    if (!page || !m_reference || !widget)
        return;
    if (page != m_reference && !m_reference->isAncestorOf(page))
        return; // not yet on its page
    // Example: a page whose top-left sits at (0, 25) in the reference puts a design top of 40 at
    // 15 on the page.
    const QPoint origin = page == m_reference ? QPoint() : page->mapTo(m_reference, QPoint());
    QRect target = anchoredRect(entry.design, entry.locks, m_designSize, m_reference->size())
                       .translated(-origin);
    const QRect current = widget->geometry();
    if (!entry.lastSet.isNull()) {
        entry.ownerPlacesY = entry.ownerPlacesY || current.top() != entry.lastSet.top()
                             || current.height() != entry.lastSet.height();
        entry.ownerPlacesX = entry.ownerPlacesX || current.left() != entry.lastSet.left()
                             || current.width() != entry.lastSet.width();
    }
    if (entry.ownerPlacesY) {
        target.moveTop(current.top());
        target.setHeight(current.height());
    }
    if (entry.ownerPlacesX) {
        target.moveLeft(current.left());
        target.setWidth(current.width());
    }
    widget->setGeometry(target);
    // Kept in page coordinates, so the next place compares it with widget->geometry directly.
    entry.lastSet = target;
}
