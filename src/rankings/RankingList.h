#pragma once

#include "platform/HttpSocket.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <limits>
#include <vector>

// One receiver of the public ranking list, as shown in one row.
struct RankedReceiver
{
    QString id;
    double snr = 0.0;
    QString name;
    QString url;
};

// Reads the public ranking list: one quoted "key":"value" pair per line,
// a receiver complete once its id, name and url are known.
namespace RankingList {

// Where a value lies in the list's bytes.
struct Span
{
    quint32 offset = 0;
    quint32 size = 0;

    QByteArrayView in(QByteArrayView body) const { return body.sliced(offset, size); }
};

// One receiver as places in the list it was read from.
struct Entry
{
    double snr = 0.0;
    Span id;
    Span name;
    Span url;
};

// The list arrives as one download, so it is never longer than a download's
// body may be; every Span offset stays below that.
static_assert(HttpSocket::defaultMaxBodySize <= std::numeric_limits<quint32>::max());

// The receivers of the list (UTF-8, read in place), highest SNR first;
// equal SNRs keep list order. A list longer than a download reads as empty.
std::vector<Entry> parse(QByteArrayView body);
// The same as texts.
QList<RankedReceiver> parse(const QString &text);

// The SNR column's text: a whole number without decimals, then " dB".
QString snrText(double snr);

// True when the name is one of the names the user's own receivers report.
bool isOwnReceiver(const QString &name, const QStringList &reportedNames);

} // namespace RankingList
