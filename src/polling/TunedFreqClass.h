#pragma once

#include <QString>

// One channel's current tuning segment: who is on it, where, and since when.
// Times are time values (seconds since 1904, UTC).
class TunedFreqClass
{
public:
    double frequency = 0.0; // kHz; 0 = nobody on the channel
    double startTimestamp = 0.0;
    double endTimestamp = 0.0;
    QString mode;
    QString name;
    QString ipAddress;
    QString location;
    QString extension;
    qint64 rx = 0;
};
