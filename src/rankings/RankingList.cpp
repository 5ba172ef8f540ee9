#include "rankings/RankingList.h"

#include "platform/TextUtil.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace RankingList {

namespace {

constexpr QByteArrayView separator("\":\"");

// Drops whole characters, not bytes, so a name ending in an emoji keeps the
// same length rule as one ending in a letter. A byte that starts no whole
// character counts as one, as it reads as one replacement character.
quint32 dropLastCharacters(QByteArrayView text, int count)
{
    qsizetype end = text.size();
    for (int i = 0; i < count && end > 0; ++i) {
        const qsizetype last = end - 1;
        // A character of several bytes ends in continuation bytes (10xxxxxx).
        qsizetype start = last;
        while (start > 0 && last - start < 3 && (static_cast<uchar>(text[start]) & 0xC0) == 0x80)
            --start;
        const qsizetype length = last - start + 1;
        end = length > 1 && TextUtil::utf8SequenceAt(text.sliced(start, length)) == length ? start : last;
    }
    return static_cast<quint32>(end);
}

struct Pending
{
    Span id;
    Span name;
    Span url;
    Span snr;

    bool complete() const { return id.size > 0 && name.size > 0 && url.size > 0; }
};

// A line counts when the separator splits it in exactly two; the list is
// tens of thousands of lines, so the line is looked at in place.
void readLine(QByteArrayView body, qsizetype lineStart, qsizetype lineEnd, Pending &pending)
{
    const QByteArrayView line = body.sliced(lineStart, lineEnd - lineStart);
    const qsizetype at = line.indexOf(separator);
    if (at < 0 || line.indexOf(separator, at + separator.size()) >= 0)
        return;
    const QByteArrayView key = line.first(at);
    const QByteArrayView value = line.sliced(at + separator.size());
    const auto span = [&](int dropped) {
        return Span{static_cast<quint32>(lineStart + at + separator.size()), dropLastCharacters(value, dropped)};
    };
    // One line may name several keys; every test runs.
    if (key.contains("\"id"))
        pending.id = span(2);
    if (key.contains("\"name"))
        pending.name = span(2);
    if (key.contains("\"url"))
        pending.url = span(1);
    if (key.contains("\"snr"))
        pending.snr = span(1);
}

// Every receiver needs a url line of its own: enough room, reserved once.
qsizetype mostReceivers(QByteArrayView body)
{
    qsizetype count = 0;
    for (qsizetype at = body.indexOf("\"url"); at >= 0; at = body.indexOf("\"url", at + 4))
        ++count;
    return count;
}

// Ids are compared with letter case ignored.
QByteArray foldedId(QByteArrayView id)
{
    const bool ascii = std::all_of(id.begin(), id.end(), [](char c) { return static_cast<uchar>(c) < 0x80; });
    return ascii ? id.toByteArray().toLower() : QString::fromUtf8(id).toCaseFolded().toUtf8();
}

} // namespace

std::vector<Entry> parse(QByteArrayView body)
{
    std::vector<Entry> entries;
    if (body.size() > HttpSocket::defaultMaxBodySize)
        return entries;
    entries.reserve(static_cast<size_t>(mostReceivers(body)));
    Pending pending;
    for (qsizetype start = 0; start < body.size();) {
        const void *newline = std::memchr(body.data() + start, '\n', static_cast<size_t>(body.size() - start));
        const qsizetype end = newline ? static_cast<const char *>(newline) - body.data() : body.size();
        readLine(body, start, end, pending);
        start = end + 1;
        if (!pending.complete())
            continue;
        entries.push_back({TextUtil::toNumber(pending.snr.in(body)), pending.id, pending.name, pending.url});
        pending = Pending();
    }
    // A later entry with the same id gives every row of that id its name
    // and address.
    QHash<QByteArray, size_t> lastEntryOfId;
    lastEntryOfId.reserve(static_cast<qsizetype>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
        lastEntryOfId.insert(foldedId(entries[i].id.in(body)), i);
    if (static_cast<size_t>(lastEntryOfId.size()) < entries.size()) {
        for (Entry &entry : entries) {
            const Entry &latest = entries[lastEntryOfId.value(foldedId(entry.id.in(body)))];
            entry.name = latest.name;
            entry.url = latest.url;
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.snr > b.snr; });
    return entries;
}

QList<RankedReceiver> parse(const QString &text)
{
    const QByteArray body = text.toUtf8();
    QList<RankedReceiver> receivers;
    for (const Entry &entry : parse(QByteArrayView(body))) {
        receivers.append({QString::fromUtf8(entry.id.in(body)), entry.snr, QString::fromUtf8(entry.name.in(body)),
                          QString::fromUtf8(entry.url.in(body))});
    }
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
