#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

// Runs the process in the given time zone while it lives, then puts the
// previous one back. Qt reads local time through the C library, which takes
// the zone from TZ once tzset() has run.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char *zone)
        : m_hadZone(qEnvironmentVariableIsSet("TZ"))
        , m_previous(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }

    ~ScopedTimeZone()
    {
        if (m_hadZone)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }

    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    const bool m_hadZone;
    const QByteArray m_previous;
};
