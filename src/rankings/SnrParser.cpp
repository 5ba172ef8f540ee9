#include "rankings/SnrParser.h"

#include "platform/TextUtil.h"

#include <algorithm>
#include <array>

namespace SnrParser {

namespace {

const QString stampMark = QStringLiteral("{ts:");
const QString bandListOpener = QStringLiteral("snr:[{lo:0");
const QString valueMark = QStringLiteral("snr:");

// Calendar numbers beyond this are not a date, however they roll over.
constexpr qint64 fieldLimit = 1000000;

bool startsWithIgnoringCase(const QString &token, const QString &prefix)
{
    return token.size() >= prefix.size()
        && QStringView(token).left(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

int monthNumber(const QString &name, int fallback)
{
    static const std::array<const char *, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i) {
        if (name.compare(QLatin1String(months[i]), Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return fallback;
}

bool withinLimit(qint64 value)
{
    return value > -fieldLimit && value < fieldLimit;
}

void setBand(SnrClass &sample, int band, qint64 value)
{
    // The reply's band order, which is also the chart's curve order.
    switch (band) {
    case 0: sample.snr0_30000 = value; break;
    case 1: sample.snr1800_30000 = value; break;
    case 2: sample.snr0_1800 = value; break;
    case 3: sample.snr1800_10000 = value; break;
    case 4: sample.snr10000_20000 = value; break;
    default: sample.snr20000_30000 = value; break;
    }
}

} // namespace

QString cleanReply(const QString &body)
{
    QString text = body;
    text.remove(QLatin1Char('"'));
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
    return text;
}

QList<SnrClass> parse(const QString &content, const QDateTime &now)
{
    QList<SnrClass> samples;
    SnrClass current;
    // 0: waiting for a stamp, 1: for the band list, 2..7: for band value state-2.
    int state = 0;
    const QStringList tokens = content.split(QLatin1Char(','));
    for (const QString &token : tokens) {
        if (state == 0) {
            const qsizetype at = token.indexOf(stampMark);
            if (at < 0)
                continue;
            current = SnrClass();
            current.dateString = token.mid(at + stampMark.size());
            current.dt = readDate(current.dateString, now);
            state = 1;
        } else if (state == 1) {
            if (startsWithIgnoringCase(token, bandListOpener))
                state = 2;
        } else if (startsWithIgnoringCase(token, valueMark)) {
            setBand(current, state - 2, TextUtil::toInteger(QStringView(token).mid(valueMark.size())));
            if (++state == 8) {
                samples.append(current);
                state = 0;
            }
        }
    }
    return samples;
}

std::optional<QDateTime> readDate(const QString &stamp, const QDateTime &now)
{
    QStringList fields = stamp.split(QLatin1Char(' '));
    if (fields.size() == 6)
        fields.removeAt(2); // the empty field of a one-digit day's double blank
    if (fields.size() != 5)
        return std::nullopt;

    const QDateTime local = now.toLocalTime();
    const int month = monthNumber(fields.at(1), local.date().month());
    const qint64 day = TextUtil::toInteger(fields.at(2));
    const qint64 year = TextUtil::toInteger(fields.at(4));
    qint64 hour = local.time().hour();
    qint64 minute = local.time().minute();
    qint64 second = local.time().second();
    const QStringList clock = fields.at(3).split(QLatin1Char(':'));
    if (clock.size() == 3) {
        hour = TextUtil::toInteger(clock.at(0));
        minute = TextUtil::toInteger(clock.at(1));
        second = TextUtil::toInteger(clock.at(2));
    }
    if (year < 1 || year > 9999 || !withinLimit(day) || !withinLimit(hour) || !withinLimit(minute)
        || !withinLimit(second))
        return std::nullopt;

    const qint64 seconds = hour * 3600 + minute * 60 + second;
    const qint64 extraDays = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const QDate date = QDate(static_cast<int>(year), month, 1).addDays(day - 1 + extraDays);
    const QTime time = QTime(0, 0).addSecs(static_cast<int>(seconds - extraDays * 86400));
    const QDateTime result(date, time, Qt::LocalTime);
    if (!result.isValid())
        return std::nullopt;
    return result;
}

void sortByDate(QList<SnrClass> &samples)
{
    const auto earlier = [](const SnrClass &a, const SnrClass &b) {
        if (!a.dt || !b.dt)
            return a.dt.has_value() && !b.dt.has_value();
        return *a.dt < *b.dt;
    };
    // Every paint sorts; from the second paint of a reply on the list is in
    // order already, and a stable sort would still move every sample.
    if (!std::is_sorted(samples.cbegin(), samples.cend(), earlier))
        std::stable_sort(samples.begin(), samples.end(), earlier);
}

} // namespace SnrParser
