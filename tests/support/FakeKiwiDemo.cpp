#include "support/FakeKiwiDemo.h"

#include "support/FakeReceiver.h"
#include "support/FakeReceiverSnr.h"

FakeKiwiDemo::FakeKiwiDemo(FakeReceiver &receiver, const QDateTime &end)
{
    FakeReceiverSnr::serve(receiver, FakeReceiverSnr::history(end, historyHours));

    // Flags: the mode's index in the low four bits, the type's in the next four.
    constexpr qint64 am = 0, usb = 2, lsb = 3, cw = 4;
    constexpr qint64 watch = 1 << 4, subBand = 2 << 4;
    store.add(3573, QStringLiteral("FT8 80m"), usb).markerNotes = QStringLiteral("digital");
    store.add(3760, QStringLiteral("Evening net"), lsb + watch);
    store.add(6070, QStringLiteral("Shortwave broadcast"), am);
    store.add(7074, QStringLiteral("FT8 40m"), usb).markerNotes = QStringLiteral("digital");
    store.add(10100, QStringLiteral("30m CW segment"), cw + subBand);
    store.add(14074, QStringLiteral("FT8 20m"), usb).markerNotes = QStringLiteral("digital");

    // Each connection's endpoint lives as long as its socket.
    FakeReceiverWebsocket::install(receiver, store, options, [](FakeReceiverWebsocket *) {});
}
