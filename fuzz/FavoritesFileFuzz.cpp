#include "FuzzSupport.h"
#include "dxlabels/FavoritesFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = FuzzSupport::text(data, size);
    for (const QString &line : text.split(QLatin1Char('\n')))
        FavoritesFile::parseLine(line);
    return 0;
}
