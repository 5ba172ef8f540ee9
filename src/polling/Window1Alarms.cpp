#include "mainwindow/Window1.h"

#include "app/App.h"
#include "polling/AlarmRules.h"
#include "polling/NoticeTexts.h"

void Window1::CheckAlarms(qint64 slot, qint64 channel, double kHz)
{
    App &application = app();
    const QList<qsizetype> entered =
        AlarmRules::checkEntry(application.alarms, AlarmRules::channelKey(slot, channel), kHz);
    if (entered.isEmpty())
        return;
    // A slot without a configured address still names its channel.
    const QString address = slot >= 0 && slot < application.url.size() ? application.url.at(slot) : QString();
    const Notice notice = NoticeTexts::alarm(kHz, address, channel);
    for (qsizetype i = 0; i < entered.size(); ++i)
        PostNotice(notice);
}
