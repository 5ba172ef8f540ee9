#pragma once

#include <QStringList>

// The settings every test starts from and leaves behind: those of a first
// start (App's own initial values, then what reading a missing preferences
// file gives) without its receiver, and no preferences file. The default
// receiver is a build setting that a release build points at a real one; a
// test that wants receivers configures its own, at addresses it chose.
void resetSettings(bool removeFile = true);

// For a fixture: clean settings from its start to its end, however the test ends.
class CleanSettings
{
public:
    CleanSettings() { resetSettings(); }
    ~CleanSettings() { resetSettings(); }
    CleanSettings(const CleanSettings &) = delete;
    CleanSettings &operator=(const CleanSettings &) = delete;
};

// Configures exactly these receivers, with the settings' other per-receiver
// values at their initial ones.
void setReceivers(const QStringList &addresses, const QStringList &ports);
