#pragma once

#include "app/App.h"

#include <QString>
#include <QStringList>

// Puts the settings the main window reads back to an empty receiver list, so
// no test's window ever contacts an address of its own choosing.
inline void resetWindowSettings()
{
    App &a = app();
    a.clearReceiverArrays();
    a.numberOfKiwiSDR = 0;
    a.updateSecs = 4;
    a.ignoreIP.clear();
    a.prefsWindowWidth = 0;
    a.prefsWindowHeight = 0;
    a.prefsCheckStatusAndAlarm = false;
    a.alarms.clear();
}

// Configures receivers in the settings; the addresses are local and nothing
// listens on their ports unless a test starts a server there.
inline void setReceivers(const QStringList &addresses, const QStringList &ports)
{
    resetWindowSettings();
    App &a = app();
    a.growReceiverArrays(addresses.size());
    a.url = addresses;
    a.port = ports;
    a.numberOfKiwiSDR = addresses.size();
}
