/*
 * Reads any bytes as one directory page, split by the parser's own line splitter and fed to one
 * fresh parser line by line.
 */
#include "FuzzSupport.h"
#include "dxlabels/DirectoryPageParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    DirectoryPageParser parser;
    const QByteArray page(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    DirectoryPageParser::forEachLine(page, [&parser](QByteArrayView line) { parser.processLine(line); });
    return 0;
}
