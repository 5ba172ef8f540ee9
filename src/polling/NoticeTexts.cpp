/*
 * Builds the subtitle and body of each desktop notice, all with the same sound, and formats
 * frequencies for them in a short plain form.
 */
#include "polling/NoticeTexts.h"

#include <cmath>

namespace NoticeTexts {

Notice make(const QString &subtitle, const QString &informativeText)
{
    return Notice{subtitle, informativeText, QString::fromLatin1(soundName)};
}

QString kHzText(double kHz)
{
    // NaN or infinity is shown as 0.
    if (!std::isfinite(kHz))
        return QStringLiteral("0");
    // Hz over 1000 seldom has a short binary form ("7041.500400000001"):
    // round to the Hz the log lines show, then drop the zeros they pad with.
    QString text = QString::number(kHz, 'f', 3);
    // 7041.5004 prints as "7041.500" and trims to "7041.5"; 6925 prints as "6925.000" and trims to
    // "6925".
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    // A tiny negative value prints as "-0.000", which trims to "-0", so it is shown as 0.
    return text == u"-0" ? QStringLiteral("0") : text;
}

Notice alarm(double kHz, const QString &address, qint64 channel)
{
    return make(kHzText(kHz) + QStringLiteral(" kHz"), address + QStringLiteral("  RX:") + QString::number(channel));
}

Notice notResponding(const QString &address)
{
    return make(QStringLiteral("KiwiSDR Not Responding"),
                QStringLiteral("KiwiSDR ") + address + QStringLiteral(" might be down?"));
}

Notice test()
{
    const QString text = QStringLiteral("This is a test");
    return make(text, text);
}

Notice userChange(const QString &key, const QString &userText, bool newUser, qint64 channel, double kHz)
{
    // A channel at 0 kHz or less has emptied, so the notice says so and names no user.
    if (kHz <= 0.0)
        return make(QStringLiteral("RX") + QString::number(channel) + QStringLiteral(":"), QStringLiteral("Logged out"));
    // A new user adds " Logon" to the subtitle that the key makes.
    return make(newUser ? key + QStringLiteral(" Logon") : key, userText);
}

} // namespace NoticeTexts
