#include "FuzzSupport.h"
#include "dxlabels/FavoritesFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The file's bytes as reading takes them: any first bytes, any line ends.
    const QByteArrayView bytes = FuzzSupport::bytes(data, size);
    FavoritesFile::parse(bytes);
    for (const QString &line : FuzzSupport::text(data, size).split(QLatin1Char('\n')))
        FavoritesFile::parseLine(line);
    return 0;
}
