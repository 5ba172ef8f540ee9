#pragma once

#include <QDateTime>
#include <QString>

// Date values on a chart's date axis: seconds since 0001-01-01 00:00:00 of
// the calendar fields given, with no time zone attached (the fields are shown
// back exactly as given).
namespace ChartTime {

double chartTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// The calendar fields of a date and time, whatever its time zone.
double fromDateTime(const QDateTime &fields);
// The same fields back, as a date and time in UTC; invalid for a value that
// is not finite or names no date near ours.
QDateTime toDateTime(double chartTime);

// Formats a date value with a label format of the form "{value|pattern}" or
// a bare pattern: yyyy, yy, mmmm, mmm, mm, m (month), dd, d (day), hh, h
// (hour 0-23), nn, n (minute), ss, s (second); text in single quotes is copied
// as is, unquoted blanks are left out ("mm/dd/yyyy ' ' hh:nn:ss" gives
// "03/07/2024 09:05:00").
QString format(double chartTime, const QString &labelFormat);

} // namespace ChartTime
