/*
 * Sends the same text through ignore-rule, alarm-range and kHz-range parsing, and checks it
 * against fixed frequencies and one fixed address.
 */
#include "FuzzSupport.h"
#include "polling/AlarmRules.h"
#include "polling/IgnoreRules.h"
#include "polling/KHzRange.h"
#include "polling/KHzRangeSet.h"

// The ignore file's text and an alarm's typed range.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = FuzzSupport::text(data, size);
    KHzRangeSet(IgnoreRules::rules(text)).contains(7040.0);
    IgnoreRules::prefixMatches(text, QStringLiteral("192.0.2.1"));
    // One enabled alarm whose range is the fuzzed text, so that checkEntry meets that text as a
    // live alarm's range and not only through parseRange.
    QList<AlarmClass> alarms(1);
    alarms[0].range = text;
    alarms[0].enabled = true;
    AlarmRules::parseRange(text);
    AlarmRules::checkEntry(alarms, AlarmRules::channelKey(20, 13), 6925.0);
    AlarmRules::checkEntry(alarms, AlarmRules::channelKey(20, 13), 0.0);
    KHzRange::fromLowDashHigh(text);
    return 0;
}
