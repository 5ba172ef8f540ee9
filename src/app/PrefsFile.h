#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class App;

// The preferences file "Tarnwick2 Prefs": a fixed sequence of big-endian
// 32-bit integers, one-byte Booleans and texts (UTF-8 after a length byte),
// framed by 400 zero bytes in front and 40000 behind.
namespace PrefsFile {

inline constexpr qsizetype headerSize = 400;
inline constexpr qsizetype trailerSize = 40000;
inline constexpr int updateCheckOffWord = 4592;

QString path();

// The file's bytes for the current settings. Only the configured receivers
// are stored; a text over 255 bytes is cut at a character boundary.
QByteArray encode(const App &app);

// Applies a file's bytes to the settings the way reading does. A short or
// damaged file keeps what could be read and takes the defaults for the rest;
// counts are trusted only as far as the bytes go, and at most
// App::maxReceivers receivers are kept.
void decode(QByteArrayView bytes, App &app);

// Reads the file at path into the settings; a missing file gives the
// defaults. Returns an empty text, else why the file that is there could not
// be read (the settings are then the defaults too).
QString read(const QString &path, App &app);

// Replaces the file at path with the settings, whole or not at all. Returns
// an empty text, else what went wrong; the old file then stays as it was.
QString write(const QString &path, const App &app);

// The settings when there is no file.
void applyDefaults(App &app);

// The length-prefixed form of a text, cut to at most 255 bytes without
// splitting a character.
QByteArray encodeText(const QString &text);

} // namespace PrefsFile
