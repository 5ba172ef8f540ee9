#pragma once

#include <QDateTime>
#include <QTimeZone>

// Seconds since 1904-01-01 00:00:00, the program's time value.
namespace TimeValue {

inline constexpr double unixOffset = 2082844800.0;

// A UTC moment as a time value (tuning records, graph bins).
double fromDateTime(const QDateTime &moment);
QDateTime toDateTime(double timeValue);

// The same moment counted on the local wall clock (last-reply times).
double localFromDateTime(const QDateTime &moment);

double now();
double localNow();

} // namespace TimeValue
