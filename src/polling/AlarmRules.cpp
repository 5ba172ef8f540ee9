#include "polling/AlarmRules.h"

#include "platform/TextUtil.h"

namespace AlarmRules {

KHzRange parseRange(QStringView text)
{
    const qsizetype dash = text.indexOf(u'-');
    if (dash >= 0 && text.indexOf(u'-', dash + 1) < 0)
        return {TextUtil::toNumber(text.first(dash)), TextUtil::toNumber(text.sliced(dash + 1))};
    const double value = TextUtil::toNumber(text);
    return {value - 1.0, value + 1.0};
}

qint64 channelKey(qint64 slot, qint64 channel)
{
    return slot * 100 + channel;
}

QList<qsizetype> checkEntry(QList<AlarmClass> &alarms, qint64 key, double kHz)
{
    QList<qsizetype> entered;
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
        if (alarm.rxTunedHere.contains(key))
            continue;
        alarm.rxTunedHere.append(key);
        if (alarm.enabled)
            entered.append(i);
    }
    return entered;
}

} // namespace AlarmRules
