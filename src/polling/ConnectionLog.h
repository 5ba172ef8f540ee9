#pragma once

#include "platform/TextUtil.h"
#include "polling/UsersPage.h"

#include <QDateTime>
#include <QString>

#include <limits>

class TunedFreqClass;

// The connection log lines, tuning records and their files ("LOG" + slot +
// ".TXT", "LOGDATA" + slot + ".TXT" in the program's own folder).
namespace ConnectionLog {

// Values from a receiver go into the lines through TextUtil::singleLine.
using TextUtil::singleLine;

// Short date, " ", hh:mm:ss of the UTC moment, " ".
QString timePrefix(const QDateTime &utc);

// A change on a channel: who, where, which frequency and mode.
QString changeLine(const QDateTime &utc, const UsersPage::ChannelEntry &entry);

// A channel that has just become empty.
QString emptiedLine(const QDateTime &utc, qint64 channel);

// One finished tuning segment as ten TAB-separated fields (the last empty).
QString tuningRecord(const TunedFreqClass &tuning);

// The widest texts of a record's numbers: the channel as a 64-bit integer
// with its sign; the frequency in 12 significant digits with a sign, a point
// and an exponent of up to three digits ("-1.23456789012e-308"); a time as a
// whole number, the largest double having 309 digits, with its sign.
inline constexpr qsizetype channelChars = std::numeric_limits<qint64>::digits10 + 2;
inline constexpr qsizetype frequencyChars = 1 + 12 + 1 + 5;
inline constexpr qsizetype timeChars = std::numeric_limits<double>::max_exponent10 + 2;

// A text field kept from the /users page is at most UsersPage::maxFieldChars
// UTF-16 characters, none of them more than three UTF-8 bytes (a surrogate
// pair is four for two). Percent-decoding the name and the location keeps
// that: a character written as itself keeps its bytes (reading UTF-8 starts
// anew at each lead byte), and "%XX", three characters, becomes one byte,
// kept or read as one replacement character of three bytes. Blanking
// control characters keeps the length.
inline constexpr qsizetype keptCharUtf8Bytes = 3;
inline constexpr qsizetype recordTextFields = 5; // mode, name, location, address, extension

// The longest tuning record the program writes, in UTF-8 bytes without its
// line end: five kept text fields, the channel, the frequency, two times and
// nine TABs. No record written by this program is longer, so a longer line
// in a record file was never one of its records (a file edited by hand,
// damaged, or written by an older version) and is not read.
inline constexpr qsizetype longestRecordBytes = recordTextFields * UsersPage::maxFieldChars * keptCharUtf8Bytes
    + channelChars + frequencyChars + 2 * timeChars + 9;

// A time value written with no decimals, as the pattern "###############" does.
QString wholeNumber(double value);

QString logFilePath(qint64 slot);
QString recordFilePath(qint64 slot);

// Appends the line and the line end to the file (created when missing) and
// closes it at once. Returns an empty text on success, else what went wrong;
// the file then still ends on its last whole line.
QString appendLine(const QString &path, const QString &line);

} // namespace ConnectionLog
