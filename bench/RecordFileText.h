#pragma once

#include "platform/TimeValue.h"
#include "polling/KiwiSDRClass.h"

#include <QByteArray>

#include <random>

// A month of tuning records ending now, in the order the writer appends them
// (by end time), from users drawn evenly from the given number of addresses.
inline QByteArray recordFileText(int records, int addresses, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> user(0, addresses - 1);
    std::uniform_int_distribution<int> channel(0, KiwiSDRClass::tunedChannels - 1);
    std::uniform_int_distribution<int> length(5, 1800);
    const double now = TimeValue::now();
    const double first = now - 31 * 86400.0;
    const double step = (now - first) / records;
    QByteArray text;
    text.reserve(qsizetype(records) * 110);
    for (int i = 0; i < records; ++i) {
        const double end = first + i * step;
        const double start = end - length(random);
        const int u = user(random);
        text += QByteArray::number(channel(random)) + "\t14074.0\tusb\tuser" + QByteArray::number(u)
                + "\tTown%2C%20Country\t10." + QByteArray::number((u >> 16) & 255) + '.'
                + QByteArray::number((u >> 8) & 255) + '.' + QByteArray::number(u & 255) + "\tnone\t"
                + QByteArray::number(qint64(start)) + "\t" + QByteArray::number(qint64(end)) + "\t\n";
    }
    return text;
}
