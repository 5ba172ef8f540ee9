#include "rankings/RankingList.h"

#include "platform/TextUtil.h"

#include <QHash>
#include <QStringTokenizer>

#include <algorithm>
#include <cmath>

namespace RankingList {

namespace {

const QString separator = QStringLiteral("\":\"");

// Drops whole characters, not UTF-16 units, so a name ending in an emoji
// keeps the same length rule as one ending in a letter.
QString dropLastCharacters(QStringView text, int count)
{
    qsizetype end = text.size();
    for (int i = 0; i < count && end > 0; ++i) {
        --end;
        if (end > 0 && text.at(end).isLowSurrogate() && text.at(end - 1).isHighSurrogate())
            --end;
    }
    return text.left(end).toString();
}

struct Pending
{
    QString id;
    QString name;
    QString url;
    QString snr;

    bool complete() const { return !id.isEmpty() && !name.isEmpty() && !url.isEmpty(); }
};

// A line counts when the separator splits it in exactly two; the list is
// tens of thousands of lines, so the line is looked at in place.
void readLine(QStringView line, Pending &pending)
{
    const qsizetype at = line.indexOf(separator);
    if (at < 0 || line.indexOf(separator, at + separator.size()) >= 0)
        return;
    const QStringView key = line.left(at);
    const QStringView value = line.mid(at + separator.size());
    // One line may name several keys; every test runs.
    if (key.contains(QLatin1String("\"id")))
        pending.id = dropLastCharacters(value, 2);
    if (key.contains(QLatin1String("\"name")))
        pending.name = dropLastCharacters(value, 2);
    if (key.contains(QLatin1String("\"url")))
        pending.url = dropLastCharacters(value, 1);
    if (key.contains(QLatin1String("\"snr")))
        pending.snr = dropLastCharacters(value, 1);
}

} // namespace

QList<RankedReceiver> parse(const QString &text)
{
    QList<RankedReceiver> receivers;
    // A later entry with the same id (letter case ignored) gives every row
    // of that id its name and address.
    QHash<QString, qsizetype> lastEntryOfId;
    Pending pending;
    for (const QStringView line : QStringTokenizer(text, u'\n')) {
        readLine(line, pending);
        if (!pending.complete())
            continue;
        receivers.append({pending.id, TextUtil::toNumber(pending.snr), pending.name, pending.url});
        lastEntryOfId.insert(pending.id.toCaseFolded(), receivers.size() - 1);
        pending = Pending();
    }
    for (RankedReceiver &receiver : receivers) {
        const RankedReceiver &latest = receivers.at(lastEntryOfId.value(receiver.id.toCaseFolded()));
        receiver.name = latest.name;
        receiver.url = latest.url;
    }
    std::stable_sort(receivers.begin(), receivers.end(),
                     [](const RankedReceiver &a, const RankedReceiver &b) { return a.snr > b.snr; });
    return receivers;
}

QString snrText(double snr)
{
    const bool whole = std::trunc(snr) == snr && std::abs(snr) < 1e15;
    const QString number = whole ? QString::number(static_cast<qint64>(snr)) : QString::number(snr, 'g', 7);
    return number + QStringLiteral(" dB");
}

bool isOwnReceiver(const QString &name, const QStringList &reportedNames)
{
    if (name.isEmpty())
        return false;
    return std::any_of(reportedNames.cbegin(), reportedNames.cend(), [&name](const QString &reported) {
        return QString::compare(name, reported, Qt::CaseInsensitive) == 0;
    });
}

} // namespace RankingList
