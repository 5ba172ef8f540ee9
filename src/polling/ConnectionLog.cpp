/*
 * Builds the connection log lines, the TAB-separated tuning records and the per-slot paths of the
 * files they go to. Each log line starts with the current locale's short date and the time, both
 * in UTC, and appendLine writes a line as UTF-8.
 */
#include "polling/ConnectionLog.h"

#include "platform/Folders.h"
#include "platform/UserFile.h"
#include "polling/TunedFreqClass.h"
#include "polling/UsersPage.h"

#include <QDir>
#include <QLocale>

#include <cmath>

namespace ConnectionLog {

QString timePrefix(const QDateTime &utc)
{
    // Converting here makes the prefix UTC whatever time spec the caller's moment carries.
    const QDateTime moment = utc.toUTC();
    return QLocale().toString(moment.date(), QLocale::ShortFormat) + u' '
        + moment.time().toString(QStringLiteral("HH:mm:ss")) + u' ';
}

QString changeLine(const QDateTime &utc, const UsersPage::ChannelEntry &entry)
{
    // The channel number and the time are the program's own values; only the receiver's texts pass
    // through singleLine.
    return timePrefix(utc) + QStringLiteral("RX%1: ").arg(entry.channel)
        + singleLine(UsersPage::kHzText(entry.kHz()) + u' ' + entry.mode + QLatin1String(" (")
                     + UsersPage::userText(entry) + QLatin1String(") ") + entry.connectedTime
                     + u' ' + entry.extension);
}

QString emptiedLine(const QDateTime &utc, qint64 channel)
{
    return timePrefix(utc) + QStringLiteral("RX%1: Logged out").arg(channel);
}

QString wholeNumber(double value)
{
    // NaN or infinity is written as 0, so the field stays a plain number.
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Fixed notation with no decimals never falls into exponent form: 1712345678.6 is written as
    // "1712345679".
    return QString::number(std::round(value), 'f', 0);
}

QString tuningRecord(const TunedFreqClass &tuning)
{
    const QChar tab(u'\t');
    // The trailing TAB leaves the tenth field empty.
    return QString::number(tuning.rx) + tab + QString::number(tuning.frequency, 'g', 12) + tab
        + singleLine(tuning.mode) + tab + singleLine(tuning.name) + tab
        + singleLine(tuning.location) + tab + singleLine(tuning.ipAddress) + tab
        + singleLine(tuning.extension) + tab + wholeNumber(tuning.startTimestamp) + tab
        + wholeNumber(tuning.endTimestamp) + tab;
}

QString logFilePath(qint64 slot)
{
    // Slot 3 gives LOG3.TXT in the program's folder.
    return QDir(Folders::programFolder()).filePath(QStringLiteral("LOG%1.TXT").arg(slot));
}

QString recordFilePath(qint64 slot)
{
    return QDir(Folders::programFolder()).filePath(QStringLiteral("LOGDATA%1.TXT").arg(slot));
}

QString appendLine(const QString &path, const QString &line)
{
    return UserFile::appendLine(path, line.toUtf8());
}

} // namespace ConnectionLog
