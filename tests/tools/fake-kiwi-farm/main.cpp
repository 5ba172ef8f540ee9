// Many busy fake receivers in one process, for long runs: every receiver has
// all of its channels taken, and on each step a few users leave, arrive or
// retune, so the program under test logs, records and redraws all the time.
#include "support/FakeReceiver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTextStream>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

FakeReceiver::User randomUser(QRandomGenerator &random, int serial)
{
    FakeReceiver::User user;
    user.name = QStringLiteral("listener %1").arg(serial);
    user.location = QStringLiteral("Town %1, XX").arg(serial % 97);
    // Documentation ranges only: these addresses are never contacted.
    user.address = QStringLiteral("198.51.100.%1").arg(serial % 250 + 1);
    user.hz = 1000.0 * random.bounded(100, 30000);
    static const char *const modes[] = {"am", "usb", "lsb", "cw", "nbfm"};
    user.mode = QString::fromLatin1(modes[random.bounded(5)]);
    user.connectedTime = QStringLiteral("0:%1:00").arg(random.bounded(10, 59));
    return user;
}

// A listener whose name, once percent-decoded, ends the record it is written
// into and spells out a whole one of its own for the address 203.0.113.66.
FakeReceiver::User forgingUser(QRandomGenerator &random)
{
    FakeReceiver::User user = randomUser(random, 0);
    user.name = QStringLiteral("x\n0\t7000\tusb\tFORGED\tNowhere\t203.0.113.66\t\t3848800000\t3848882800\t\n");
    return user;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Busy fake KiwiSDR receivers on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption firstPort(QStringLiteral("first-port"), QStringLiteral("Port of the first receiver."),
                                       QStringLiteral("port"), QStringLiteral("18073"));
    const QCommandLineOption count(QStringLiteral("receivers"), QStringLiteral("Number of receivers."),
                                   QStringLiteral("count"), QStringLiteral("21"));
    const QCommandLineOption changes(QStringLiteral("changes"), QStringLiteral("Channel changes per receiver per step."),
                                     QStringLiteral("count"), QStringLiteral("2"));
    const QCommandLineOption stepMs(QStringLiteral("step-ms"), QStringLiteral("Milliseconds between steps."),
                                    QStringLiteral("ms"), QStringLiteral("1000"));
    parser.addOptions({firstPort, count, changes, stepMs});
    const QCommandLineOption forged(QStringLiteral("forged"), QStringLiteral("Receivers (the first ones) whose channel 0 "
                                    "user forges tuning records, retuning on every step."), QStringLiteral("count"), QStringLiteral("0"));
    parser.addOption(forged);
    parser.process(application);

    const int receivers = qBound(1, parser.value(count).toInt(), 21);
    const auto port0 = static_cast<quint16>(parser.value(firstPort).toUInt());
    QRandomGenerator random(20261213);
    int serial = 0;

    std::vector<std::unique_ptr<FakeReceiver>> farm;
    for (int r = 0; r < receivers; ++r) {
        auto kiwi = std::make_unique<FakeReceiver>();
        kiwi->setChannelCount(14);
        kiwi->setStatusValue("name", QStringLiteral("Farm receiver %1").arg(r).toUtf8());
        for (int c = 0; c < 14; ++c)
            kiwi->connectUser(c, randomUser(random, serial++));
        if (!kiwi->start(static_cast<quint16>(port0 + r))) {
            QTextStream(stderr) << "Cannot listen on 127.0.0.1:" << port0 + r << "\n";
            return 1;
        }
        farm.push_back(std::move(kiwi));
    }
    QTextStream(stdout) << receivers << " fake receivers on 127.0.0.1:" << port0 << "-"
                        << port0 + receivers - 1 << Qt::endl;

    const int changesPerStep = parser.value(changes).toInt();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &application, [&] {
        for (auto &kiwi : farm) {
            for (int i = 0; i < changesPerStep; ++i) {
                const int channel = random.bounded(14);
                switch (random.bounded(3)) {
                case 0: kiwi->disconnectUser(channel); break;
                case 1: kiwi->connectUser(channel, randomUser(random, serial++)); break;
                default: kiwi->retune(channel, 1000.0 * random.bounded(100, 30000), QStringLiteral("usb")); break;
                }
            }
        }
        for (int r = 0; r < qMin(parser.value(forged).toInt(), receivers); ++r)
            farm[size_t(r)]->connectUser(0, forgingUser(random));
    });
    timer.start(qMax(10, parser.value(stepMs).toInt()));
    return application.exec();
}
