#pragma once

#include <QLayout>
#include <QList>
#include <QPointer>
#include <QRect>

// Places widgets at fixed rectangles given in a reference widget's
// coordinates (the window's content area) and moves or stretches each edge
// that is locked to the reference's matching edge when the reference changes
// size. An edge locked on both sides of an axis stretches the widget; an edge
// locked only on the far side moves it; otherwise that axis stays put.
//
// The layout may sit on any descendant of the reference (a tab page); the
// rectangles stay in the reference's coordinates, and the widgets follow the
// reference's size also while their page is hidden. Once other code moves or
// resizes a managed widget along an axis, the layout leaves that axis to it
// for good.
class AnchorLayout : public QLayout
{
    Q_OBJECT

public:
    AnchorLayout(QWidget *page, QWidget *reference, QSize designSize);
    ~AnchorLayout() override;

    // rect: the widget's rectangle in the reference at the design size.
    void addWidget(QWidget *widget, const QRect &rect, Qt::Edges locks);

    // The rectangle that a design rectangle takes when the reference measures size.
    static QRect anchoredRect(const QRect &design, Qt::Edges locks, QSize designSize, QSize size);

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry {
        QLayoutItem *item = nullptr;
        QRect design;
        Qt::Edges locks;
        QRect lastSet; // in the page's coordinates; null until placed
        bool ownerPlacesX = false; // other code moved or sized it along that axis
        bool ownerPlacesY = false;
    };

    void place(Entry &entry);

    QPointer<QWidget> m_reference;
    QSize m_designSize;
    QList<Entry> m_entries;
};
