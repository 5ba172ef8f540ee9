/*
 * Applies any bytes as a status page to a fresh, default-constructed KiwiSDRClass.
 */
#include "FuzzSupport.h"
#include "polling/KiwiSDRClass.h"
#include "polling/StatusPage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    KiwiSDRClass state;
    StatusPage::apply(FuzzSupport::bytes(data, size), state);
    return 0;
}
