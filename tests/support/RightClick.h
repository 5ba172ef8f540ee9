#pragma once

#include "support/HangBound.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

// Right-clicks `under` at `at` (its own coordinates) as the window system
// does: one contextual-menu request to the widget under the pointer, passed
// on to its parents while none takes it. The menu that opens is handed to
// `answer` (which picks an entry or leaves it) and is closed after it, so
// the request returns. A menu runs its own event loop and may not be the
// active popup at once: it is looked for until it is. A loop with no menu
// to answer within the hang bound fails the test and has its popups and
// dialogs closed, rather than waiting for the test's kill.
inline void answerRightClick(QWidget *under, const QPoint &at, const std::function<void(QMenu &)> &answer)
{
    const auto answerOpenMenu = [&answer] {
        QPointer<QMenu> menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return false;
        answer(*menu);
        if (menu && menu->isVisible())
            menu->close();
        return true;
    };
    const QDeadlineTimer bound(hangBoundMs);
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (answerOpenMenu()) {
            poll.stop();
        } else if (bound.hasExpired()) {
            poll.stop();
            ADD_FAILURE() << "no menu became the active popup within " << hangBoundMs << " ms of the right-click";
            while (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
            if (QWidget *dialog = QApplication::activeModalWidget())
                dialog->close();
        }
    });
    poll.start();
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, under->mapToGlobal(at));
    QApplication::sendEvent(under, &request);
    // A menu shown without an event loop of its own is still open here.
    if (poll.isActive())
        answerOpenMenu();
}

// The texts of the menu a right-click opens, which is closed again
// unchosen; empty when no menu opens.
inline QStringList menuOfRightClick(QWidget *under, const QPoint &at)
{
    QStringList offered;
    answerRightClick(under, at, [&offered](QMenu &menu) {
        for (const QAction *action : menu.actions())
            offered << action->text();
    });
    return offered;
}
