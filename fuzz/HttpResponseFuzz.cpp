#include "FuzzSupport.h"
#include "platform/HttpResponseReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes = FuzzSupport::bytes(data, size);
    // The first byte picks how the answer is split into reads.
    const qsizetype step = size > 0 ? 1 + data[0] % 17 : 1;
    HttpResponseReader reader(4096);
    for (qsizetype at = 1; at < bytes.size() && !reader.isFinished(); at += step)
        reader.feed(bytes.sliced(at, qMin(step, bytes.size() - at)));
    reader.finishInput();
    while (reader.hasMoreWork())
        reader.resume();
    if (reader.state() == HttpResponseReader::State::Done && reader.takeBody().size() > 4096)
        __builtin_trap();
    // The search for heads' ends looks at each byte once at most.
    if (reader.headBytesSearched() > bytes.size())
        __builtin_trap();
    return 0;
}
