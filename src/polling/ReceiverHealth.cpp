/*
 * Judges whether a receiver still answers from the time value and the steady-clock age of its last
 * /users entry. It also builds the status text that follows the address and port in the Main-tab
 * header: the /status values when the receiver answers, a waiting note, or the moment of its last
 * reply with the seconds since.
 */
#include "polling/ReceiverHealth.h"

#include "platform/TimeValue.h"
#include "polling/KiwiSDRClass.h"
#include "polling/UsersPage.h"

#include <QDateTime>
#include <QLocale>
#include <QStringBuilder>

namespace ReceiverHealth {

Judgement judge(double last, std::optional<Age> age)
{
    // A zero time value and a missing age both mean there is nothing yet to judge, so a receiver
    // is never called silent before its first entry.
    if (last == 0.0 || !age)
        return Judgement::WaitingForFirstReply;
    // Exactly 60 seconds already counts as silent: 59.9 s is Ok, 60 s is Silent.
    return *age < silentAfter ? Judgement::Ok : Judgement::Silent;
}

QString uptimeText(qint64 uptimeSeconds)
{
    const double u = static_cast<double>(uptimeSeconds);
    // 90000 s is 1.04 days and 7200 s is 2 hours; each is passed to fixedDecimals with one
    // decimal.
    if (uptimeSeconds >= 86400)
        return UsersPage::fixedDecimals(u / 3600.0 / 24.0, 1) + QLatin1String(" days");
    if (uptimeSeconds >= 3600)
        return UsersPage::fixedDecimals(u / 3600.0, 1) + QLatin1String(" hours");
    return UsersPage::fixedDecimals(u / 60.0, 1) + QLatin1String(" minutes");
}

QString okText(const KiwiSDRClass &state)
{
    return QLatin1String("Status OK ") + state.sw_version + QLatin1String(" GPS:")
        + QString::number(state.gps_good) + u' ' + QString::number(state.fixes_min) + u' '
        + QString::number(state.fixes_hour) + u' ' + QString::number(state.fixes)
        + QLatin1String("  uptime: ") + uptimeText(state.uptime) + QLatin1String("   SNR: ")
        + QString::number(state.snr1) + u' ' + QString::number(state.snr2) + QLatin1String("   ")
        + state.antenna;
}

QString waitingText()
{
    return QStringLiteral("Waiting for first reply");
}

QString noReplyText(double last, Age age)
{
    // The time value becomes a date and time, shown in the local zone with the locale's short
    // formats.
    const QDateTime local = TimeValue::toDateTime(last).toLocalTime();
    const QLocale locale;
    // duration_cast truncates toward zero, as the whole seconds must.
    const qint64 since = std::chrono::duration_cast<std::chrono::seconds>(age).count();
    return QLatin1String("No reply since ") + locale.toString(local.date(), QLocale::ShortFormat)
        + QLatin1String("  ") + locale.toString(local.time(), QLocale::ShortFormat)
        + QLatin1String("  ") + QString::number(since) + QLatin1String(" seconds");
}

QString headerRow(const QString &address, const QString &port, const QString &status)
{
    // QStringBuilder's % operator joins the parts into a single result.
    return address % QLatin1String(": ") % port % u' ' % status;
}

} // namespace ReceiverHealth
