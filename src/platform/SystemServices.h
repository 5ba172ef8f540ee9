#pragma once

#include <QDBusConnection>
#include <QString>
#include <QUrl>

// Small services of the desktop the program uses.
namespace SystemServices {

// Opens an address in the default web browser. Tests catch it with
// QDesktopServices::setUrlHandler for the scheme, so no browser starts.
void openUrl(const QUrl &url);

// Shows the file selected in the desktop's file browser
// (org.freedesktop.FileManager1.ShowItems); when no file browser answers,
// opens the file's folder instead. Never runs a shell.
void revealFile(const QString &path, const QDBusConnection &bus = QDBusConnection::sessionBus());

struct OsVersion
{
    int major = 0;
    int minor = 0;
};
// The operating system's version (macOS 11.6 gives 11 and 6; on Linux the
// distribution's version, Debian 12 gives 12 and 0); 0 and 0 when unknown.
OsVersion osVersion();
// The one-letter name of the operating system: "M" macOS, "L" Linux, "W" Windows.
QString osLetter();

} // namespace SystemServices
