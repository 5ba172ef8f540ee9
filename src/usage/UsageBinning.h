#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Busy channels per time bin, from a tuning-record file's text.
namespace UsageBinning {

// Bin j covers the whole seconds start + j * binSeconds to that plus
// binSeconds - 1. Entry j of the result is the number of channels 0 to 20
// with a record whose counted interval (start + 1 to end - 1, at least the
// start + 1 second) shares a second with bin j. Records are read from the
// last line up to and including the first one whose counted start lies
// before bin 0. Records of other channel numbers count in no bin.
QList<double> binRecords(QByteArrayView text, double start, qint64 binCount, qint64 binSeconds);
// The same for a tuning-record file, read from its end in pieces; nothing
// when the file is missing or unreadable. Lines too long to be records are
// passed over and counted in *skippedLines, when given.
std::optional<QList<double>> binFile(const QString &path, double start, qint64 binCount, qint64 binSeconds,
                                     qint64 *skippedLines = nullptr);

// The bins a graph time scale shows at a moment (UTC).
struct Window {
    QDateTime start; // UTC
    qint64 count = 0;
    qint64 seconds = 0;
};
// 1: 144 bins of 10 minutes from the start of the hour 23 hours ago;
// 2: 168 hourly bins from 00:00 six days ago; 3: 31 daily bins from 00:00
// 31 days ago. Any other scale: no bins, starting at the current hour.
Window graphWindow(qint64 timeScale, const QDateTime &nowUtc);

} // namespace UsageBinning
