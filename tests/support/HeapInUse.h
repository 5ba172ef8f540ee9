#pragma once

#include <QtGlobal>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define TARNWICK_HEAP_FROM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARNWICK_HEAP_FROM_ASAN 1
#endif
#endif

#ifdef TARNWICK_HEAP_FROM_ASAN
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

// The bytes this thread's heap holds now, as the allocator counts them:
// exact and the same from run to run, unlike the resident size, so a test
// can say how much a step holds at its peak by reading it during the step.
// Counts the main thread's arena (and every large block), so the step must
// run on the test's own thread.
inline qint64 heapBytesInUse()
{
#ifdef TARNWICK_HEAP_FROM_ASAN
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
#endif
}
