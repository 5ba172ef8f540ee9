#include "mainwindow/Window1.h"

#include "app/App.h"
#include "polling/MyHTTPSocket.h"
#include "polling/MyHTTPStatusSocket.h"

void Window1::Timer1_Action()
{
    for (qint64 slot = 0; slot <= app().numberOfKiwiSDR - 1; ++slot)
        GetUsersPage(slot);
    for (qint64 slot = 0; slot <= app().numberOfKiwiSDR - 1; ++slot)
        CheckKiwiStatus(slot);
}

void Window1::GetUsersPage(qint64 slot)
{
    if (slot < 0 || slot >= mySockets.size() || slot >= myStatusSockets.size()
        || slot >= app().url.size() || slot >= app().port.size())
        return;
    const QString base = QLatin1String("http://") + app().url[slot] + u':' + app().port[slot];
    mySockets[slot]->Get(base + QLatin1String("/users"));
    myStatusSockets[slot]->Get(base + QLatin1String("/status"));
}

void Window1::ProcessLine(qint64 slot, const QString &line)
{
    Q_UNUSED(slot);
    Q_UNUSED(line);
}

void Window1::ProcessReceiver(qint64 slot, const QJsonObject &entry)
{
    Q_UNUSED(slot);
    Q_UNUSED(entry);
}

void Window1::ProcessReceiverTuning(qint64 slot, const TunedFreqClass &tuning)
{
    Q_UNUSED(slot);
    Q_UNUSED(tuning);
}

void Window1::SetRxString(qint64 slot, qint64 channel, const QString &text)
{
    Q_UNUSED(slot);
    Q_UNUSED(channel);
    Q_UNUSED(text);
}

void Window1::SetKiwiStatus(qint64 slot)
{
    Q_UNUSED(slot);
}

void Window1::CheckKiwiStatus(qint64 slot)
{
    Q_UNUSED(slot);
}

void Window1::AppendDebugLine(const QString &line)
{
    Q_UNUSED(line);
}

void Window1::setPollingClock(std::function<QDateTime()> clock)
{
    pollingClock = std::move(clock);
}

QDateTime Window1::pollingNow() const
{
    return pollingClock ? pollingClock() : QDateTime::currentDateTime();
}
