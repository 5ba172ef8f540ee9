#pragma once

#include <QString>

#include <chrono>
#include <optional>

class KiwiSDRClass;

// Whether a receiver still answers, and the status text of its Main-tab header.
namespace ReceiverHealth {

// A receiver whose last /users entry is this old (or older) counts as silent.
inline constexpr std::chrono::seconds silentAfter{60};

// How long ago the last entry came, on the steady clock (see ReplyAges).
using Age = std::chrono::nanoseconds;

enum class Judgement { Ok, WaitingForFirstReply, Silent };

// last is the time value of the last entry (0 = never); age is how long ago
// it came, nullopt when no entry has come in this run.
Judgement judge(double last, std::optional<Age> age);

// "####.0" of days, hours or minutes, with the unit.
QString uptimeText(qint64 uptimeSeconds);

QString okText(const KiwiSDRClass &state);
QString waitingText();
// Shows the moment last (a time value) in local date and time, and the
// whole seconds of age.
QString noReplyText(double last, Age age);

// The header row: address + ": " + port + " " + status text.
QString headerRow(const QString &address, const QString &port, const QString &status);

} // namespace ReceiverHealth
