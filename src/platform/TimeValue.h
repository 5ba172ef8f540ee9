#pragma once

#include <QDateTime>

// Seconds since 1904-01-01 00:00:00, the program's time value.
namespace TimeValue {

inline constexpr double unixOffset = 2082844800.0;

// A moment as a time value (tuning records, graph bins, last-reply times).
double fromDateTime(const QDateTime &moment);
QDateTime toDateTime(double timeValue);

double now();

} // namespace TimeValue
