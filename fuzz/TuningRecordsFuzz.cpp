#include "FuzzSupport.h"
#include "usage/UsageBinning.h"
#include "usage/UsageTable.h"
#include "usage/UsageTotals.h"

// The Usage tab's sums and the Graphs tab's bins over any record file text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView text = FuzzSupport::bytes(data, size);
    for (const int key : {0, 1}) {
        UsageTable::Query query;
        query.keyChoice = key;
        query.matchMode = key ? 1 : -1;
        query.filter = "a";
        query.lower = 0;
        query.upper = 1e12;
        UsageTotals totals;
        UsageTable::addRecords(text, query, totals);
    }
    UsageBinning::binRecords(text, 3.8e9, 144, 600);
    UsageBinning::binRecords(text, 0, 31, 86400);
    return 0;
}
