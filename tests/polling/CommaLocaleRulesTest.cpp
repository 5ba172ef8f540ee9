#include "polling/AlarmRules.h"
#include "polling/IgnoreRules.h"
#include "polling/KHzRangeSet.h"
#include "support/CommaDecimalLocale.h"

#include <gtest/gtest.h>

namespace {

// The ignore file and the alarm ranges are read alike whatever decimal
// point the user's locale has.
TEST(CommaLocaleRules, IgnoreAndAlarmRangesReadTheirDecimalPoint)
{
    const CommaDecimalLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no comma-decimal locale: " << comma.description().toStdString();
    const struct {
        const char *range;
        double kHz;
        bool holds;
    } cases[] = {
        {"7000-7300", 7300.001, false}, {"7000-7300", 7300.0, true},
        {"7500.5-7501.5", 7500.0, false}, {"7500.5-7501.5", 7500.5, true},
        {"7500.5-7501.5", 7501.6, false},
    };
    for (const auto &c : cases) {
        const QString range = QString::fromLatin1(c.range);
        EXPECT_EQ(KHzRangeSet(IgnoreRules::rules(range + u'\n')).contains(c.kHz), c.holds)
            << c.range << " / " << c.kHz << " under " << comma.description().toStdString();
        EXPECT_EQ(AlarmRules::parseRange(range).contains(c.kHz), c.holds) << c.range << " / " << c.kHz;
    }
    // One value is held within 1 kHz either side.
    EXPECT_FALSE(AlarmRules::parseRange(u"7041.5").contains(7040.4));
    EXPECT_TRUE(AlarmRules::parseRange(u"7041.5").contains(7040.5));
}

} // namespace
