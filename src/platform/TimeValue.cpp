/*
 * Converts between QDateTime and seconds since 1904 by shifting Unix time by unixOffset, always in
 * UTC.
 */
#include "platform/TimeValue.h"

namespace TimeValue {

double fromDateTime(const QDateTime &moment)
{
    return static_cast<double>(moment.toMSecsSinceEpoch()) / 1000.0 + unixOffset;
}

QDateTime toDateTime(double timeValue)
{
    // The cast truncates toward zero to whole milliseconds.
    const auto msecs = static_cast<qint64>((timeValue - unixOffset) * 1000.0);
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

double now()
{
    return fromDateTime(QDateTime::currentDateTimeUtc());
}

} // namespace TimeValue
