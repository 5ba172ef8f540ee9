#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <array>

class FakeReceiver;

// The fake receiver's "/snr" page: a signal-to-noise history in the
// receivers' format, a JSON array of samples, each a ctime-style time stamp
// and six bands (0-30000, 1800-30000, 0-1800, 1800-10000, 10000-20000 and
// 20000-30000 kHz) with their statistics and SNR in dB.
//
//   FakeReceiver kiwi;  kiwi.start();
//   FakeReceiverSnr::serve(kiwi, FakeReceiverSnr::history(now, 24));
namespace FakeReceiverSnr {

struct Sample
{
    QDateTime time;
    std::array<int, 6> snr{};
};

// "Thu Mar  7 09:05:00 2024": the receiver's stamp, a one-digit day padded
// with a blank.
QString stamp(const QDateTime &time);
QByteArray body(const QList<Sample> &samples);
// A plausible history: one sample an hour for the given hours up to `end`,
// each band with its own level and a daily swing.
QList<Sample> history(const QDateTime &end, int hours);
// Answers "/snr" of the receiver with these samples from now on.
void serve(FakeReceiver &receiver, const QList<Sample> &samples);
// The same with a page of any content.
void servePage(FakeReceiver &receiver, const QByteArray &page);

} // namespace FakeReceiverSnr
