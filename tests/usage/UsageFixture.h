#pragma once

#include "platform/TimeValue.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Hand-made tuning records, written the way the record writer writes them.
namespace UsageFixture {

// 2024-03-07 00:00:00 UTC as a time value.
inline double day0()
{
    return TimeValue::fromDateTime(QDateTime(QDate(2024, 3, 7), QTime(0, 0), Qt::UTC));
}

inline QByteArray record(int channel, const QByteArray &name, const QByteArray &address, double start, double end)
{
    return QByteArray::number(channel) + "\t7055.5\tlsb\t" + name + "\tSomewhere\t" + address + "\t\t"
           + QByteArray::number(qint64(start)) + "\t" + QByteArray::number(qint64(end)) + "\t\n";
}

// Receiver 0's file: the table examples of the usage tests, with damaged
// lines between the records.
inline QByteArray slot0()
{
    const double d = day0();
    QByteArray text;
    text += record(0, "alice", "10.0.0.1", d + 100, d + 200);       // 98 s
    text += "0\t7055.5\tlsb\tbroken\tx\t10.0.0.9\t\t" + QByteArray::number(qint64(d)) + "\t\n"; // 9 fields
    text += record(1, "bob", "10.0.0.2", d + 1000, d + 4600);       // 3598 s
    text += "1\t7055.5\tlsb\textra\tx\t10.0.0.9\t\t1\t2\t\tmore\n"; // 11 fields
    text += "\n";
    text += record(2, "alice", "10.0.0.1", d + 5000, d + 5062);     // 60 s
    text += record(3, "dave", "172.16.0.4", d + 300, d + 100);      // end before start: 0 s
    text += record(0, "carol", "192.168.5.10", d + 86410, d + 86412); // next day, 0 s
    return text;
}

// Receiver 1's file: alice again, one hour.
inline QByteArray slot1()
{
    const double d = day0();
    return record(0, "alice", "10.0.0.1", d + 7000, d + 10602);     // 3600 s
}

} // namespace UsageFixture
