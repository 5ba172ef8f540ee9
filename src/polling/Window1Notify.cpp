/*
 * Builds a Notice from a subtitle and informative text through NoticeTexts::make, then posts every
 * notice to the app's notifier with its sound name.
 */
#include "mainwindow/Window1.h"

#include "app/App.h"
#include "platform/Notifier.h"
#include "polling/NoticeTexts.h"

void Window1::SendANotification(const QString &subtitle, const QString &informativeText)
{
    PostNotice(NoticeTexts::make(subtitle, informativeText));
}

void Window1::PostNotice(const Notice &notice)
{
    app().notifier().post(notice.subtitle, notice.informativeText, notice.soundName);
}
