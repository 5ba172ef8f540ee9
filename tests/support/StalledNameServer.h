#pragma once

#include "platform/HostLookup.h"

#include <QString>

#include <memory>

// The program's name lookups answered by the test for as long as it lives:
// a name that starts with "hang-" is never answered until release() (or the
// end of the object), one that starts with "unknown-" has no address, one
// that starts with "once-" is 127.0.0.1 the first time it is asked for and
// hangs as a "hang-" name every time after, any other name is 127.0.0.1 at
// once, unless answer() gave it addresses of its own. Counts the lookups of
// each name. At its end the hanging lookups are let go and the system's
// resolver put back; their answers are then ignored.
class StalledNameServer
{
public:
    StalledNameServer();
    ~StalledNameServer();
    StalledNameServer(const StalledNameServer &) = delete;
    StalledNameServer &operator=(const StalledNameServer &) = delete;

    // Lookups of name so far, answered or not.
    int lookups(const QString &name) const;
    // Lookups waiting for release() now.
    int hanging() const;
    // The hanging names and those asked for later answer 127.0.0.1.
    void release();
    // From now on name answers these addresses, in this order.
    void answer(const QString &name, const HostLookup::Addresses &addresses);

    static bool hangs(const QString &name) { return name.startsWith(QLatin1String("hang-")); }
    static bool answersOnce(const QString &name) { return name.startsWith(QLatin1String("once-")); }
    static bool isUnknown(const QString &name) { return name.startsWith(QLatin1String("unknown-")); }

private:
    struct State;
    std::shared_ptr<State> m_state;
};
