#pragma once

#include "polling/TunedFreqClass.h"

#include <QList>
#include <QString>

// One receiver slot's polled state: its /status fields and what was last
// seen on each channel.
class KiwiSDRClass
{
public:
    QList<QString> oldLines = QList<QString>(101);
    QList<TunedFreqClass> receiverTunings;
    QList<QString> oldIP = QList<QString>(21);
    QString status;
    QString offline;
    QString name;
    QString sw_version;
    QString antenna;
    qint64 gps_good = 0;
    qint64 fixes_min = 0;
    qint64 fixes_hour = 0;
    qint64 uptime = 0;
    qint64 fixes = 0;
    qint64 snr1 = 0;
    qint64 snr2 = 0;
};
