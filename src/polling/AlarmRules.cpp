/*
 * Turns alarm range text into ranges and keeps, for each alarm, the channel keys tuned inside it.
 * checkEntry reports an alarm only on the entry that moves a channel into its range, not on the
 * entries that repeat it.
 */
#include "polling/AlarmRules.h"

#include "platform/TextUtil.h"

namespace AlarmRules {

KHzRange parseRange(QStringView text)
{
    if (const auto range = KHzRange::fromLowDashHigh(text))
        return *range;
    const double value = TextUtil::toNumber(text);
    // A lone value such as "7040" becomes 7039 to 7041, so any tuning within 1 kHz matches.
    return {value - 1.0, value + 1.0};
}

qint64 channelKey(qint64 slot, qint64 channel)
{
    return slot * 100 + channel;
}

QList<qsizetype> checkEntry(QList<AlarmClass> &alarms, qint64 key, double kHz)
{
    QList<qsizetype> entered;
    // Written as a negated comparison so that a NaN also counts as an empty channel.
    if (!(kHz > 0.0)) {
        for (AlarmClass &alarm : alarms)
            alarm.rxTunedHere.removeAll(key);
        return entered;
    }
    for (qsizetype i = 0; i < alarms.size(); ++i) {
        AlarmClass &alarm = alarms[i];
        if (!parseRange(alarm.range).contains(kHz)) {
            alarm.rxTunedHere.removeAll(key);
            continue;
        }
        // A channel already inside this range stays listed and raises no second report.
        if (alarm.rxTunedHere.contains(key))
            continue;
        alarm.rxTunedHere.append(key);
        if (alarm.enabled)
            entered.append(i);
    }
    return entered;
}

} // namespace AlarmRules
