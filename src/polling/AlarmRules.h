#pragma once

#include "polling/AlarmClass.h"
#include "polling/KHzRange.h"

#include <QList>
#include <QStringView>

// The frequency alarms' rules: the range text, the channel key and the
// tracking of which channels are tuned inside each alarm.
namespace AlarmRules {

// The alarm text as typed: "low-high" holds both ends; anything else is one
// value v read as the range v - 1 to v + 1.
KHzRange parseRange(QStringView text);

// Names one channel of one receiver across all receivers.
qint64 channelKey(qint64 slot, qint64 channel);

// Updates every alarm's tracking for one channel entry and gives the indexes
// of the enabled alarms that the channel has just entered, in list order.
// An entry of 0 kHz or less (an empty channel) only leaves every alarm.
QList<qsizetype> checkEntry(QList<AlarmClass> &alarms, qint64 key, double kHz);

} // namespace AlarmRules
