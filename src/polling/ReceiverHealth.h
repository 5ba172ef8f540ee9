#pragma once

#include <QString>

class KiwiSDRClass;

// Whether a receiver still answers, and the status text of its Main-tab header.
namespace ReceiverHealth {

// A receiver whose last /users entry is this old (or older) counts as silent.
inline constexpr double silentAfterSeconds = 60.0;

enum class Judgement { Ok, WaitingForFirstReply, Silent };

// last and now are seconds on the local wall-clock scale; last 0 = never.
Judgement judge(double last, double now);

// "####.0" of days, hours or minutes, with the unit.
QString uptimeText(qint64 uptimeSeconds);

QString okText(const KiwiSDRClass &state);
QString waitingText();
// last is a local wall-clock time value (seconds since 1904).
QString noReplyText(double last, double now);

// The header row: address + ": " + port + " " + status text.
QString headerRow(const QString &address, const QString &port, const QString &status);

} // namespace ReceiverHealth
