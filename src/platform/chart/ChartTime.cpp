#include "platform/chart/ChartTime.h"

#include <QLocale>

#include <cmath>

namespace ChartTime {

namespace {

const qint64 epochDay = QDate(1, 1, 1).toJulianDay();

// About 30 million years either side of year 1: no chart's date, and well
// within what a day count and a QDateTime hold.
constexpr double farthest = 1e15;

QString patternOf(const QString &labelFormat)
{
    const qsizetype bar = labelFormat.indexOf(QLatin1Char('|'));
    if (labelFormat.startsWith(QLatin1Char('{')) && bar >= 0 && labelFormat.endsWith(QLatin1Char('}')))
        return labelFormat.mid(bar + 1, labelFormat.size() - bar - 2);
    return labelFormat;
}

QString number(int value, qsizetype width)
{
    return QStringLiteral("%1").arg(value, static_cast<int>(width), 10, QLatin1Char('0'));
}

// One field token (a run of the same letter) written out, or empty when the
// letter is no field letter.
QString field(QChar letter, qsizetype run, const QDateTime &t)
{
    const QDate d = t.date();
    const QTime tm = t.time();
    switch (letter.unicode()) {
    case 'y':
        return run >= 4 ? number(d.year(), 4) : number(d.year() % 100, 2);
    case 'm':
        if (run >= 4)
            return QLocale::c().monthName(d.month());
        if (run == 3)
            return QLocale::c().monthName(d.month(), QLocale::ShortFormat);
        return number(d.month(), run);
    case 'd':
        return number(d.day(), run);
    case 'h':
        return number(tm.hour(), run);
    case 'n':
        return number(tm.minute(), run);
    case 's':
        return number(tm.second(), run);
    default:
        return {};
    }
}

} // namespace

double chartTime(int year, int month, int day, int hour, int minute, int second)
{
    const QDate date(year, month, day);
    const qint64 days = date.isValid() ? date.toJulianDay() - epochDay : 0;
    return static_cast<double>(days) * 86400.0 + hour * 3600.0 + minute * 60.0 + second;
}

double fromDateTime(const QDateTime &fields)
{
    // The day number straight from the date: a chart may hold a hundred
    // thousand of them, and each calendar field costs a conversion.
    const QDate d = fields.date();
    const qint64 days = d.isValid() ? d.toJulianDay() - epochDay : 0;
    return static_cast<double>(days) * 86400.0 + fields.time().msecsSinceStartOfDay() / 1000.0;
}

QDateTime toDateTime(double chartTime)
{
    if (!std::isfinite(chartTime) || std::abs(chartTime) > farthest)
        return {};
    const double days = std::floor(chartTime / 86400.0);
    const double rest = chartTime - days * 86400.0;
    const QDate date = QDate::fromJulianDay(epochDay + static_cast<qint64>(days));
    return QDateTime(date, QTime(0, 0).addMSecs(static_cast<int>(std::llround(rest * 1000.0))), Qt::UTC);
}

QString format(double chartTime, const QString &labelFormat)
{
    const QString pattern = patternOf(labelFormat);
    const QDateTime t = toDateTime(chartTime);
    QString out;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {
            const qsizetype close = pattern.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype end = close < 0 ? pattern.size() : close;
            out += pattern.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (c.isSpace()) { // blanks between fields only separate; quote a blank to show one
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run) == c)
            ++run;
        const QString text = field(c, run, t);
        out += text.isEmpty() ? pattern.mid(i, run) : text;
        i += run;
    }
    return out;
}

} // namespace ChartTime
