#pragma once

#include <QString>

// One desktop notice as the program posts it: no title, a subtitle, a body
// and a sound. It is posted at once, so it carries no delivery date.
struct Notice
{
    QString subtitle;
    QString informativeText;
    QString soundName;

    bool operator==(const Notice &) const = default;
};
