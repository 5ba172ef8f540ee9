/*
 * Counts busy channels per time bin. The tuning-record walk hands each record, last line first, to
 * a Binner, which marks the bins its interval touches in one byte row per channel and stops the
 * walk after the first record starting before bin 0; bins() then sums the rows. graphWindow gives
 * the bins each graph scale shows.
 */
#include "usage/UsageBinning.h"

#include "platform/TextUtil.h"
#include "usage/TuningRecordWalk.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace UsageBinning {

namespace {

constexpr qint64 channels = 21;

// The first and last bin that the closed interval [s, e] shares a second
// with, worked out directly instead of testing every bin.
struct BinRange {
    qint64 first;
    qint64 last;
};

// floor(a / b) for b > 0.
qint64 floorDiv(qint64 a, qint64 b)
{
    // Example: a = -7 and b = 5 give q = -1 and remainder -2, so the result is -2, the floor of
    // -1.4.
    const qint64 q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

bool isWhole(double v)
{
    // Within 9e15 every whole double converts to qint64 exactly, so the integer path below is
    // taken only when no rounding can occur.
    return v >= -9e15 && v <= 9e15 && v == std::floor(v);
}

BinRange binsTouched(double s, double e, double start, qint64 count, qint64 width)
{
    if (isWhole(s) && isWhole(e) && isWhole(start)) {
        // Whole seconds (what the writer stores): bin j holds second t when
        // floor((t - start) / width) == j.
        const auto origin = static_cast<qint64>(start);
        // Example: start 1000, width 600, s 1601 and e 2300 give first 1 and last 2; clamping can
        // leave first above last, which means no bin.
        const qint64 first = qMax<qint64>(floorDiv(static_cast<qint64>(s) - origin, width), 0);
        const qint64 last = qMin<qint64>(floorDiv(static_cast<qint64>(e) - origin, width), count - 1);
        return {first, last};
    }

    const auto lower = [&](qint64 j) { return start + static_cast<double>(j) * static_cast<double>(width); };
    const auto overlaps = [&](qint64 j) { return lower(j) <= e && lower(j) + static_cast<double>(width) - 1 >= s; };
    const auto clampIndex = [&](double j) {
        return static_cast<qint64>(qBound(-1.0, j, static_cast<double>(count)));
    };
    // first is the lowest j whose last second lower(j) + width - 1 reaches s, and last is the
    // highest j with lower(j) <= e; clamping to -1..count before the cast keeps huge quotients in
    // range.
    qint64 first = clampIndex(std::ceil((s - start - static_cast<double>(width) + 1) / static_cast<double>(width)));
    qint64 last = clampIndex(std::floor((e - start) / static_cast<double>(width)));
    first = qMax<qint64>(first, 0);
    last = qMin<qint64>(last, count - 1);
    // Rounding of the divisions must not move a boundary by one bin.
    while (first > 0 && overlaps(first - 1))
        --first;
    while (first <= last && !overlaps(first))
        ++first;
    while (last + 1 < count && overlaps(last + 1))
        ++last;
    while (last >= first && !overlaps(last))
        --last;
    return {first, last};
}

} // namespace

namespace {

// Marks the busy matrix record by record, then counts busy channels per bin.
class Binner
{
public:
    Binner(double start, qint64 binCount, qint64 binSeconds)
        : m_start(start)
        , m_count(qMax<qint64>(binCount, 0))
        , m_width(binSeconds)
        , m_busy(static_cast<size_t>(channels * m_count), 0)
    {
    }

    bool operator()(const TuningRecordWalk::Fields &fields)
    {
        const double s = TuningRecordWalk::fieldNumber(fields[7]) + 1;
        // When end - start is under 2, e is raised to s, so the counted interval is just the start
        // + 1 second; e.g. start 100 and end 101 give s = e = 101.
        const double e = qMax(s, TuningRecordWalk::fieldNumber(fields[8]) - 1);
        const qint64 c = TextUtil::toInteger(TuningRecordWalk::fieldNumber(fields[0]));
        if (c >= 0 && c < channels && m_count > 0 && m_width > 0) {
            const BinRange range = binsTouched(s, e, m_start, m_count, m_width);
            // The bytes are set to 1 rather than added to, so overlapping records of one channel
            // count once per bin.
            if (range.first <= range.last)
                std::memset(m_busy.data() + c * m_count + range.first, 1,
                            static_cast<size_t>(range.last - range.first + 1));
        }
        // If s is NaN the comparison is false and the walk goes on.
        return !(m_start > s); // a record begun before bin 0 is the last one read
    }

    QList<double> bins() const
    {
        QList<double> bins(m_count, 0.0);
        for (qint64 c = 0; c < channels; ++c) {
            const unsigned char *row = m_busy.data() + c * m_count;
            for (qint64 j = 0; j < m_count; ++j)
                bins[j] += row[j];
        }
        return bins;
    }

private:
    double m_start;
    qint64 m_count;
    qint64 m_width;
    std::vector<unsigned char> m_busy;
};

} // namespace

QList<double> binRecords(QByteArrayView text, double start, qint64 binCount, qint64 binSeconds)
{
    Binner binner(start, binCount, binSeconds);
    TuningRecordWalk::walkBackward(text, std::ref(binner));
    return binner.bins();
}

std::optional<QList<double>> binFile(const QString &path, double start, qint64 binCount, qint64 binSeconds,
                                     qint64 *skippedLines)
{
    Binner binner(start, binCount, binSeconds);
    if (!TuningRecordWalk::walkFileBackward(path, std::ref(binner), BackwardLineReader::defaultChunkBytes,
                                            skippedLines))
        return std::nullopt;
    return binner.bins();
}

Window graphWindow(qint64 timeScale, const QDateTime &nowUtc)
{
    const QDateTime utc = nowUtc.toUTC();
    const QDateTime hour(utc.date(), QTime(utc.time().hour(), 0), Qt::UTC);
    const QDateTime day(utc.date(), QTime(0, 0), Qt::UTC);
    switch (timeScale) {
    case 1:
        // Example: at 14:37 UTC the 144 bins of 600 seconds run from 15:00 the day before to 15:00
        // today.
        return {hour.addSecs(-23 * 3600), 144, 600};
    case 2:
        return {day.addSecs(-144 * 3600), 168, 3600};
    case 3:
        // The 31 days end at today's 00:00, so the current day is not in the window.
        return {day.addDays(-31), 31, 86400};
    default:
        return {hour, 0, 0};
    }
}

} // namespace UsageBinning
