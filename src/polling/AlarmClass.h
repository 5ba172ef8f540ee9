#pragma once

#include <QList>
#include <QString>

// One frequency alarm: a kHz value (matched within 1 kHz) or "low-high".
class AlarmClass
{
public:
    QString range;
    bool enabled = false;
    // Channel keys (slot * 100 + channel) now tuned inside the range; never stored.
    QList<qint64> rxTunedHere;
};
