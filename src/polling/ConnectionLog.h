#pragma once

#include "platform/TextUtil.h"

#include <QDateTime>
#include <QString>

class TunedFreqClass;
namespace UsersPage {
struct ChannelEntry;
}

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

// A time value written with no decimals, as the pattern "###############" does.
QString wholeNumber(double value);

QString logFilePath(qint64 slot);
QString recordFilePath(qint64 slot);

// Appends the line and the line end to the file (created when missing) and
// closes it at once. Returns an empty text on success, else what went wrong;
// the file then still ends on its last whole line.
QString appendLine(const QString &path, const QString &line);

} // namespace ConnectionLog
