#pragma once

#include "app/App.h"
#include "app/PrefsFile.h"

#include <QFile>

// Puts App's settings back to their values at creation and (unless told
// not to) removes the preferences file, so each test starts from the same place.
inline void resetSettings(bool removeFile = true)
{
    App &a = app();
    a.clearReceiverArrays();
    a.numberOfKiwiSDR = 0;
    a.updateSecs = 0;
    a.ignoreIP.clear();
    a.prefsWindowWidth = 0;
    a.prefsWindowHeight = 0;
    a.alarms.clear();
    a.prefsUserNameMarkers.clear();
    a.prefsAddressMarkers.clear();
    a.prefsPortMarkers.clear();
    a.prefsAdminMarkers = false;
    a.prefsMarkerRangeHigh = 0;
    a.prefsMarkerRangeLow = 0;
    a.prefsCheckStatusAndAlarm = false;
    a.noUpdateCheck = false;
    a.lastUpdateCheckVersion = 0;
    if (removeFile)
        QFile::remove(PrefsFile::path());
}
