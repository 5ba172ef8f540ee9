#pragma once

#include "polling/KiwiSDRClass.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <limits>
#include <optional>

// The receiver's /users page: one JSON array per line, one object per channel.
namespace UsersPage {

// The Main tab has a row for each channel number 0..100; a receiver's
// channel count, wherever it is read from, is cut there. Entries past it
// have no row and are not read.
inline constexpr qsizetype maxChannels = KiwiSDRClass::oldLinesCount;
inline qint64 boundedChannelCount(qint64 count)
{
    return qBound<qint64>(0, count, maxChannels);
}

// A receiver sends its channels as one line; a reply of more is cut here,
// so that one reply costs a bounded amount of work and of log files.
inline constexpr qsizetype maxLinesPerReply = 4;

// A receiver's names, places, addresses and software version are a few
// dozen characters; a text field of the /users or /status page is kept up
// to this many characters as received (before any percent-decoding), so
// that a huge one costs neither memory nor file space nor a copy on every
// poll.
inline constexpr qsizetype maxFieldChars = 1024;

// A receiver has at most 14 channels, each with six text fields read
// (location, address, name, mode, connected time, extension). Its longest
// line, every one of those fields at the length kept, is about 88,000
// characters with its keys and numbers; twice that leaves room for other
// keys and for escaped characters. A real receiver's line is a few
// thousand. A longer line is refused before it is parsed, so that reading
// one costs a bounded time and memory.
inline constexpr qsizetype maxLineChars = 2 * KiwiSDRClass::tunedChannels * 6 * maxFieldChars;

// The lines of a reply that begin with "[" and end with "]", unchanged; only
// the first `keep` of them. *count, when given, gets how many there are.
QStringList bracketedLines(const QString &content, qsizetype keep = std::numeric_limits<qsizetype>::max(),
                           qsizetype *count = nullptr);

// One channel entry as the tracking reads it. Absent keys give 0 or empty text.
struct ChannelEntry
{
    qint64 channel = 0;
    QString location;  // percent-decoded
    double hz = 0.0;
    QString address;
    QString name;      // percent-decoded
    QString mode;
    QString connectedTime;
    QString extension;
    qint64 campers = 0;
    bool cut = false;  // a text field was longer than maxFieldChars

    double kHz() const { return hz / 1000.0; }
    bool busy() const { return kHz() > 0.0; }
};

// A line of the page as a JSON array: nullopt, and *problem worded for the
// user, when it is longer than maxLineChars, not JSON or not an array.
std::optional<QJsonArray> readLine(const QString &line, QString *problem);

// Reads the keys the tracking uses. A value of an unexpected JSON type makes
// the entry unreadable: returns false and says which key in *problem.
bool readEntry(const QJsonObject &object, ChannelEntry &entry, QString *problem);

// "%XX" sequences become bytes, the result read as UTF-8; "+" stays "+".
QString percentDecoded(const QString &text);

// A number with a fixed count of decimals and no "0" before the point when
// the integer part is zero, as the patterns "#####.000" and "####.0" write it.
QString fixedDecimals(double value, int decimals);

// kHz as "#####.000".
QString kHzText(double kHz);

// The frequency-and-mode key that tells a retune from a quiet tick.
QString frequencyModeKey(const ChannelEntry &entry);

// user name, " ", address, ", ", location
QString userText(const ChannelEntry &entry);

// The channel's row on the Main tab, campers suffix included.
QString mainTabRow(const ChannelEntry &entry);

} // namespace UsersPage
