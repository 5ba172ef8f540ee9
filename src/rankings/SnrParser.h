#pragma once

#include "rankings/SnrClass.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Reads a receiver's /snr reply: comma-separated tokens, each sample a
// "{ts:" time stamp, a band-list opener and six "snr:" values.
namespace SnrParser {

// Removes quotes, line feeds and carriage returns, which the token scan
// must not see.
QString cleanReply(QString body);

// The complete samples of the cleaned text, in reply order.
QList<SnrClass> parse(const QString &content, const QDateTime &now = QDateTime::currentDateTime());

// Reads a stamp such as "Thu Mar  7 09:05:00 2024" as local time. An unknown
// month, or a time without three parts, keeps that part of now; a day or time
// past its range rolls over. Absent when the stamp is not five fields or its
// numbers are too far out to make a date.
std::optional<QDateTime> readDate(const QString &stamp, const QDateTime &now);

// Sorts by date, oldest first; samples without a date go to the end.
void sortByDate(QList<SnrClass> &samples);

} // namespace SnrParser
