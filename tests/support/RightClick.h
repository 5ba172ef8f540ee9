#pragma once

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QStringList>
#include <QTimer>
#include <QWidget>

// Right-clicks `under` at `at` (its own coordinates) as the window system
// does: one contextual-menu request to the widget under the pointer, passed
// on to its parents while none takes it. Answers the texts of the menu that
// opens, which is closed again unchosen; empty when no menu opens.
inline QStringList menuOfRightClick(QWidget *under, const QPoint &at)
{
    QStringList offered;
    QTimer reader;
    reader.setSingleShot(true);
    QObject::connect(&reader, &QTimer::timeout, [&offered] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (const QAction *action : menu->actions())
            offered << action->text();
        menu->close();
    });
    reader.start(0);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, under->mapToGlobal(at));
    QApplication::sendEvent(under, &request);
    return offered;
}
