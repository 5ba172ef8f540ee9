#pragma once

#include <QString>

class KiwiSDRClass;

// Whether a receiver still answers, and the status text of its Main-tab header.
namespace ReceiverHealth {

// A receiver whose last /users entry is this old (or older) counts as silent.
inline constexpr double silentAfterSeconds = 60.0;

enum class Judgement { Ok, WaitingForFirstReply, Silent };

// last and now are time values (seconds since 1904 UTC), a scale that a
// change of the local UTC offset does not move; last 0 = never.
Judgement judge(double last, double now);

// "####.0" of days, hours or minutes, with the unit.
QString uptimeText(qint64 uptimeSeconds);

QString okText(const KiwiSDRClass &state);
QString waitingText();
// Shows the moment last (a time value) in local date and time.
QString noReplyText(double last, double now);

// The header row: address + ": " + port + " " + status text.
QString headerRow(const QString &address, const QString &port, const QString &status);

} // namespace ReceiverHealth
