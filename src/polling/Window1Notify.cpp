#include "mainwindow/Window1.h"

#include "polling/NoticeTexts.h"

void Window1::SendANotification(const QString &subtitle, const QString &informativeText)
{
    PostNotice(NoticeTexts::make(subtitle, informativeText));
}

void Window1::PostNotice(const Notice &notice)
{
    // The platform's notification layer is not wired in yet.
    Q_UNUSED(notice);
}
