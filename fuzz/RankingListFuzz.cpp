/*
 * Parses any text as a ranking list and formats each parsed receiver's SNR back into text.
 */
#include "FuzzSupport.h"
#include "rankings/RankingList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (const RankedReceiver &receiver : RankingList::parse(FuzzSupport::text(data, size)))
        RankingList::snrText(receiver.snr);
    return 0;
}
