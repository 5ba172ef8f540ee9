#pragma once

#include "polling/TunedFreqClass.h"

#include <QList>
#include <QString>

// One receiver slot's polled state: the values of its last /status page and
// the per-channel memory the /users tracking compares against.
class KiwiSDRClass
{
public:
    static constexpr qsizetype oldLinesCount = 101;
    static constexpr qsizetype oldIPCount = 21;
    static constexpr qsizetype tunedChannels = 14;

    QList<QString> oldLines = QList<QString>(oldLinesCount);
    QList<TunedFreqClass> receiverTunings;
    QList<QString> oldIP = QList<QString>(oldIPCount);
    QString status;
    QString offline;
    QString name;
    qint64 gps_good = 0;
    qint64 fixes_min = 0;
    qint64 fixes_hour = 0;
    QString sw_version;
    QString antenna;
    qint64 uptime = 0;
    qint64 fixes = 0;
    qint64 snr1 = 0;
    qint64 snr2 = 0;
};
