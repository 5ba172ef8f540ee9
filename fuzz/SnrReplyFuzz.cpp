/*
 * Cleans any text as an SNR reply, then parses it against one fixed time, the same on every run.
 */
#include "FuzzSupport.h"
#include "rankings/SnrParser.h"

#include <QDateTime>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QDateTime now(QDate(2026, 12, 13), QTime(12, 0), Qt::UTC);
    SnrParser::parse(SnrParser::cleanReply(FuzzSupport::text(data, size)), now);
    return 0;
}
