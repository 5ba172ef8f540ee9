#include "mainwindow/Window1.h"

// Placeholders until the ignore rules, alarms and notices arrive.

bool Window1::ShouldIgnore(double kHz, const QString &address)
{
    Q_UNUSED(kHz);
    Q_UNUSED(address);
    return false;
}

void Window1::CheckAlarms(qint64 slot, qint64 channel, double kHz)
{
    Q_UNUSED(slot);
    Q_UNUSED(channel);
    Q_UNUSED(kHz);
}

void Window1::SendANotification(const QString &subtitle, const QString &informativeText)
{
    Q_UNUSED(subtitle);
    Q_UNUSED(informativeText);
}
