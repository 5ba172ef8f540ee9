#pragma once

#include "polling/Notice.h"

#include <QString>

// The texts of every desktop notice the program posts.
namespace NoticeTexts {

inline constexpr char soundName[] = "Frog";

// A notice with the given texts and the program's sound.
Notice make(const QString &subtitle, const QString &informativeText);

// A frequency in kHz in the plain number form of the notices: rounded to the
// Hz like the log lines, without trailing zeros or an exponent ("6925",
// "7040.5", "7041.5" for 7041500.4 Hz).
QString kHzText(double kHz);

// A channel of the receiver at address has entered an enabled alarm.
Notice alarm(double kHz, const QString &address, qint64 channel);

// The receiver at address has not answered for a while.
Notice notResponding(const QString &address);

// The Logs tab's test notice.
Notice test();

// A change seen on a channel: key is the frequency-and-mode key
// ("7040.000 usb"), userText the user's name, address and location.
Notice userChange(const QString &key, const QString &userText, bool newUser, qint64 channel, double kHz);

} // namespace NoticeTexts
