#pragma once

#include <QString>

// One channel's current tuning segment.
class TunedFreqClass
{
public:
    double frequency = 0.0;
    double startTimestamp = 0.0;
    double endTimestamp = 0.0;
    QString mode;
    QString name;
    QString ipAddress;
    QString location;
    QString extension;
    qint64 rx = 0;
};
