/*
 * Takes the first word of any bytes as a version reply, then reads its digits and builds the
 * new-version message from that same word.
 */
#include "FuzzSupport.h"
#include "app/VersionCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString word = VersionCheck::firstWord(QByteArray(reinterpret_cast<const char *>(data),
                                                            static_cast<qsizetype>(size)));
    VersionCheck::versionDigits(word);
    VersionCheck::newVersionMessage(word);
    return 0;
}
