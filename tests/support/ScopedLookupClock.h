#pragma once

#include "platform/HostLookup.h"

#include <chrono>
#include <memory>

// For as long as it lives, the clock that ages HostLookup's kept answers is
// the test's: it stands still until advance() moves it. At its end the
// steady clock is put back.
class ScopedLookupClock
{
public:
    ScopedLookupClock()
    {
        HostLookup::setClockForTesting([now = m_now] { return *now; });
    }
    ~ScopedLookupClock() { HostLookup::setClockForTesting({}); }
    ScopedLookupClock(const ScopedLookupClock &) = delete;
    ScopedLookupClock &operator=(const ScopedLookupClock &) = delete;

    void advance(std::chrono::steady_clock::duration by) { *m_now += by; }

private:
    const std::shared_ptr<std::chrono::steady_clock::time_point> m_now
        = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
};
