#include "support/SettingsReset.h"

#include "app/App.h"
#include "app/PrefsFile.h"

#include <QFile>

void resetSettings(bool removeFile)
{
    App &a = app();
    // What reading the preferences leaves as App made it...
    a.ignoreIP.clear();
    a.prefsWindowWidth = 0;
    a.prefsWindowHeight = 0;
    a.alarms.clear();
    a.prefsAdminMarkers = false;
    a.prefsCheckStatusAndAlarm = false;
    a.noUpdateCheck = false;
    a.lastUpdateCheckVersion = 0;
    // ...what a missing file gives...
    PrefsFile::applyDefaults(a);
    // ...without the receiver it adds.
    setReceivers({}, {});
    if (removeFile)
        QFile::remove(PrefsFile::path());
}

void setReceivers(const QStringList &addresses, const QStringList &ports)
{
    App &a = app();
    a.clearReceiverArrays();
    a.growReceiverArrays(addresses.size());
    a.url = addresses;
    a.port = ports;
    a.numberOfKiwiSDR = addresses.size();
}
