#include "polling/NoticeTexts.h"

#include <QLocale>

#include <cmath>

namespace NoticeTexts {

Notice make(const QString &subtitle, const QString &informativeText)
{
    return Notice{subtitle, informativeText, QString::fromLatin1(soundName)};
}

QString kHzText(double kHz)
{
    if (!std::isfinite(kHz))
        return QStringLiteral("0");
    return QString::number(kHz, 'f', QLocale::FloatingPointShortest);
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
    if (kHz <= 0.0)
        return make(QStringLiteral("RX") + QString::number(channel) + QStringLiteral(":"), QStringLiteral("Logged out"));
    return make(newUser ? key + QStringLiteral(" Logon") : key, userText);
}

} // namespace NoticeTexts
