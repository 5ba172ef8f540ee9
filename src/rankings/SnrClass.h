#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One signal-to-noise sample of a receiver's /snr history, in dB per band.
struct SnrClass
{
    qint64 snr0_30000 = 0;
    qint64 snr0_1800 = 0;
    qint64 snr1800_30000 = 0;
    qint64 snr10000_20000 = 0;
    qint64 snr20000_30000 = 0;
    qint64 snr1800_10000 = 0;
    // The time stamp exactly as received.
    QString dateString;
    // Local date and time read from dateString; absent when it can't be read.
    std::optional<QDateTime> dt;
};
