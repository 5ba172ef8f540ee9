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

int monthNumber(QStringView name, int fallback)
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

// Up to N parts of text between separators; nothing when there are more.
template<qsizetype N>
std::optional<std::array<QStringView, N>> partsOf(QStringView text, char16_t separator, qsizetype &count)
{
    std::array<QStringView, N> parts;
    count = 0;
    for (const QStringView part : text.tokenize(separator)) {
        if (count == N)
            return std::nullopt;
        parts.at(static_cast<size_t>(count++)) = part;
    }
    return parts;
}

// The moment the local clock shows the date and time. A time that a
// daylight-saving change skips is read with the offset the clock had before
// the change, which moves it forward by the length of the gap; a day before
// is well before the change, and clocks change far less often.
std::optional<QDateTime> localDateTime(QDate date, QTime time)
{
    const QDateTime local(date, time, Qt::LocalTime);
    if (local.isValid())
        return local;
    const QDateTime onUtcClock(date, time, Qt::UTC);
    if (!onUtcClock.isValid())
        return std::nullopt;
    const int offsetBefore = onUtcClock.addDays(-1).toLocalTime().offsetFromUtc();
    const QDateTime moved = onUtcClock.addSecs(-offsetBefore).toLocalTime();
    if (!moved.isValid())
        return std::nullopt;
    return moved;
}

// readDate with now already in local time. The stamp is split without
// allocating: a long reply holds a hundred thousand of them.
std::optional<QDateTime> readLocalDate(QStringView stamp, const QDateTime &local)
{
    qsizetype count = 0;
    std::optional<std::array<QStringView, 6>> fields = partsOf<6>(stamp, u' ', count);
    if (fields && count == 6) {
        // the empty field of a one-digit day's double blank
        std::copy(fields->begin() + 3, fields->end(), fields->begin() + 2);
        count = 5;
    }
    if (!fields || count != 5)
        return std::nullopt;

    const int month = monthNumber(fields->at(1), local.date().month());
    const qint64 day = TextUtil::toInteger(fields->at(2));
    const qint64 year = TextUtil::toInteger(fields->at(4));
    qint64 hour = local.time().hour();
    qint64 minute = local.time().minute();
    qint64 second = local.time().second();
    const std::optional<std::array<QStringView, 3>> clock = partsOf<3>(fields->at(3), u':', count);
    if (clock && count == 3) {
        hour = TextUtil::toInteger(clock->at(0));
        minute = TextUtil::toInteger(clock->at(1));
        second = TextUtil::toInteger(clock->at(2));
    }
    if (year < 1 || year > 9999 || !withinLimit(day) || !withinLimit(hour) || !withinLimit(minute)
        || !withinLimit(second))
        return std::nullopt;

    const qint64 seconds = hour * 3600 + minute * 60 + second;
    const qint64 extraDays = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const QDate date = QDate(static_cast<int>(year), month, 1).addDays(day - 1 + extraDays);
    const QTime time = QTime(0, 0).addSecs(static_cast<int>(seconds - extraDays * 86400));
    return localDateTime(date, time);
}

} // namespace

QString cleanReply(QString body)
{
    // One pass, in place when the caller hands the text over.
    body.removeIf([](QChar c) { return c == u'"' || c == u'\n' || c == u'\r'; });
    return body;
}

QList<SnrClass> parse(const QString &content, const QDateTime &now)
{
    const QDateTime local = now.toLocalTime();
    QList<SnrClass> samples;
    SnrClass current;
    // 0: waiting for a stamp, 1: for the band list, 2..7: for band value state-2.
    int state = 0;
    // Views into the text: a reply of 8 MiB holds about a million tokens.
    for (const QStringView token : QStringView(content).tokenize(u',')) {
        if (state == 0) {
            const qsizetype at = token.indexOf(stampMark);
            if (at < 0)
                continue;
            current = SnrClass();
            current.dateString = token.mid(at + stampMark.size()).toString();
            current.dt = readLocalDate(current.dateString, local);
            state = 1;
        } else if (state == 1) {
            if (token.startsWith(bandListOpener, Qt::CaseInsensitive))
                state = 2;
        } else if (token.startsWith(valueMark, Qt::CaseInsensitive)) {
            setBand(current, state - 2, TextUtil::toInteger(token.mid(valueMark.size())));
            if (++state == 8) {
                samples.append(std::move(current));
                state = 0;
            }
        }
    }
    return samples;
}

std::optional<QDateTime> readDate(const QString &stamp, const QDateTime &now)
{
    return readLocalDate(stamp, now.toLocalTime());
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
