/*
 * Builds the fake receiver's "/snr" page: history makes hourly samples, body turns them into the
 * JSON text with one object per band, and serve or servePage registers that text as the "/snr"
 * handler. The page is fixed when it is served, so changed samples need another call.
 */
#include "support/FakeReceiverSnr.h"

#include "support/FakeReceiver.h"

#include <QLocale>

#include <cmath>

namespace FakeReceiverSnr {

namespace {

struct Band
{
    int lo;
    int hi;
};

// Index b here is the band of Sample::snr[b] in body and of level[b] in history.
constexpr std::array<Band, 6> bands = {{
    {0, 30000}, {1800, 30000}, {0, 1800}, {1800, 10000}, {10000, 20000}, {20000, 30000},
}};

// The statistics derive from the SNR with integer division: snr 24 gives p50 -98 and p95 -86, and
// snr 25 also gives p50 -98.
QByteArray bandObject(const Band &band, int snr)
{
    // The receiver sends its noise statistics before the SNR of each band.
    return QStringLiteral("{\"lo\":%1,\"hi\":%2,\"min\":-118,\"max\":-62,\"p50\":%3,\"p95\":%4,\"snr\":%5}")
        .arg(band.lo)
        .arg(band.hi)
        .arg(-110 + snr / 2)
        .arg(-110 + snr)
        .arg(snr)
        .toLatin1();
}

} // namespace

QString stamp(const QDateTime &time)
{
    // The C locale keeps day and month names in English whatever the test's default locale is.
    const QLocale c = QLocale::c();
    const QString day = QString::number(time.date().day()).rightJustified(2, QLatin1Char(' '));
    return c.toString(time, QStringLiteral("ddd MMM ")) + day + c.toString(time, QStringLiteral(" HH:mm:ss yyyy"));
}

QByteArray body(const QList<Sample> &samples)
{
    QByteArray out = "[";
    for (qsizetype i = 0; i < samples.size(); ++i) {
        const Sample &s = samples.at(i);
        out += i ? ",\n{" : "\n{";
        out += "\"ts\":\"" + stamp(s.time).toLatin1() + "\",\"snr\":[";
        for (std::size_t b = 0; b < bands.size(); ++b) {
            if (b)
                out += ',';
            out += bandObject(bands.at(b), s.snr.at(b));
        }
        out += "]}";
    }
    out += "\n]\n";
    return out;
}

QList<Sample> history(const QDateTime &end, int hours)
{
    constexpr std::array<int, 6> level = {28, 24, 36, 30, 18, 9};
    QList<Sample> samples;
    // Oldest sample first, the last one at end itself; hours of zero or less give an empty list.
    // At 06:00 the phase is pi/2, so band 0 gets 28 + 5 = 33 and band 1 gets 24 + round(5 cos 0.7)
    // = 28.
    for (int h = hours - 1; h >= 0; --h) {
        Sample s;
        s.time = end.addSecs(-3600LL * h);
        const double phase = 2.0 * M_PI * s.time.time().hour() / 24.0;
        for (std::size_t b = 0; b < level.size(); ++b)
            s.snr.at(b) = level.at(b) + static_cast<int>(std::lround(5.0 * std::sin(phase + 0.7 * b)));
        samples.append(s);
    }
    return samples;
}

void serve(FakeReceiver &receiver, const QList<Sample> &samples)
{
    servePage(receiver, body(samples));
}

void servePage(FakeReceiver &receiver, const QByteArray &page)
{
    // The page is captured by value and replaces any earlier "/snr" handler.
    receiver.setHandler("/snr", [page](const FakeReceiver::Request &) {
        FakeReceiver::Response response;
        response.contentType = "application/json";
        response.body = page;
        return response;
    });
}

} // namespace FakeReceiverSnr
