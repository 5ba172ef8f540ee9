#pragma once

#include <QList>
#include <QString>
#include <QStringList>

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

// The receivers of the list, highest SNR first; equal SNRs keep list order.
QList<RankedReceiver> parse(const QString &text);

// The SNR column's text: a whole number without decimals, then " dB".
QString snrText(double snr);

// True when the name is one of the names the user's own receivers report.
bool isOwnReceiver(const QString &name, const QStringList &reportedNames);

} // namespace RankingList
