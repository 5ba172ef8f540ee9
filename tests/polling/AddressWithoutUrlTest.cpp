#include "PollingFixture.h"

#include "support/HangBound.h"

#include <QSignalSpy>

#include <memory>
#include <vector>

// Setup rows whose address makes no web address with its port
// ("http://::1:8073/status" is none): every poll's requests for them fail,
// from the event loop as every request does and never within the tick, and
// the /status socket's Debug line says so on every poll, as for any other
// failed request, and the /users socket's line says why. The good receiver
// above them is read every tick.
TEST_F(PollingFixture, AddressesThatMakeNoUrlFailAloudEveryPoll)
{
    configureReceivers(1);
    window.InitSetup();
    const QStringList addresses = {QStringLiteral("::1"), QStringLiteral("::1%lo"), QStringLiteral("[::1")};
    ListBox *setup = window.ListboxSetup();
    for (const QString &address : addresses) {
        const int row = setup->addRow(address);
        setup->setCellText(row, 1, QStringLiteral("8073"));
    }
    window.PushButtonUpdateSetup()->click();
    ASSERT_EQ(app().numberOfKiwiSDR, 1 + addresses.size());

    std::vector<std::unique_ptr<QSignalSpy>> errors;
    for (int slot = 1; slot <= addresses.size(); ++slot) {
        errors.push_back(std::make_unique<QSignalSpy>(window.mySockets[slot], &HttpSocket::error));
        errors.push_back(std::make_unique<QSignalSpy>(window.myStatusSockets[slot], &HttpSocket::error));
    }
    constexpr int ticks = 3;
    for (int tick = 1; tick <= ticks; ++tick) {
        SCOPED_TRACE(tick);
        QSignalSpy good(window.mySockets[0], &HttpSocket::pageReceived);
        setClock(t0.addSecs(5 * tick));
        window.Timer1_Action();
        for (const auto &spy : errors)
            EXPECT_EQ(spy->size(), tick - 1) << "an error reported within the tick";
        for (const auto &spy : errors)
            EVENTUALLY_EQ(spy->size(), tick);
        EVENTUALLY_EQ(good.size(), 1);
    }
    for (const auto &spy : errors) {
        for (const QList<QVariant> &error : *spy)
            EXPECT_EQ(error.at(0).toInt(), HttpSocket::invalidUrlError);
    }
    const QStringList debug = debugLines();
    for (int slot = 1; slot <= addresses.size(); ++slot) {
        const QString url = QLatin1String("http://") + addresses[slot - 1] + QLatin1String(":8073/users");
        const QString why = QStringLiteral("Users page of kiwi %1 failed: \"%2\" is not a web address").arg(QString::number(slot), url);
        EXPECT_EQ(debug.count(why), ticks) << debug.join(u'\n').toStdString();
        EXPECT_EQ(debug.count(QStringLiteral("Error %1 kiwi: %2").arg(HttpSocket::invalidUrlError).arg(slot)), ticks)
            << debug.join(u'\n').toStdString();
    }
    EXPECT_EQ(kiwi(0).requestCount("/users"), ticks);
}
