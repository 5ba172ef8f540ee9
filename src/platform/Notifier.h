#pragma once

#include <QString>

// Posts desktop notifications. The program holds one (App::notifier());
// tests may put a recording one in its place, or run the real one against
// the fake notification service on a private session bus.
class Notifier
{
public:
    virtual ~Notifier() = default;
    // Shows one notification at once: subtitle as its summary, informative
    // text as its body, soundName as the sound to play. Failures are silent.
    virtual void post(const QString &subtitle, const QString &informativeText,
                      const QString &soundName) = 0;
};
