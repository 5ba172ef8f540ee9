/*
 * "7000-7300" gives 7000 to 7300; "7000" has no dash and "-5-3" has two, so neither gives a range.
 */
#include "polling/KHzRange.h"

#include "platform/TextUtil.h"

std::optional<KHzRange> KHzRange::fromLowDashHigh(QStringView text)
{
    const qsizetype dash = text.indexOf(u'-');
    if (dash < 0 || text.indexOf(u'-', dash + 1) >= 0)
        return std::nullopt;
    return KHzRange{TextUtil::toNumber(text.first(dash)), TextUtil::toNumber(text.sliced(dash + 1))};
}
