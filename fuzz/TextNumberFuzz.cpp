#include "platform/TextUtil.h"

#include <QString>

#include <cstddef>
#include <cstdint>

// The one text-to-number conversion reads every number that comes from outside.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    TextUtil::toInteger(TextUtil::toNumber(bytes));
    TextUtil::toNumber(QString::fromUtf8(bytes));
    return 0;
}
