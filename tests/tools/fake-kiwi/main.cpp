// A stand-in KiwiSDR receiver on 127.0.0.1 for watching Tarnwick work
// without a receiver of one's own. Users come, retune and leave on a fixed
// cycle, one step every few seconds; "/snr" has a few days of history and
// the label websocket a few DX labels to edit.
#include "polling/KiwiSDRClass.h"
#include "support/FakeKiwiDemo.h"
#include "support/FakeReceiver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

namespace {

// One step of the demonstration cycle.
void step(FakeReceiver &kiwi, int n)
{
    // Rebuilt on every call; a user's position here is the channel it is connected to in the
    // switch below. The fourth field is a tuning in the same form retune takes, and the last is an
    // extra text, empty for two of the three users.
    const FakeReceiver::User users[] = {
        {QStringLiteral("night owl"), QStringLiteral("Lyon, FR"), QStringLiteral("192.0.2.5"),
         7040000, QStringLiteral("usb"), QStringLiteral("0:01:05"), {}},
        {QStringLiteral("ann"), QStringLiteral("Oslo, NO"), QStringLiteral("198.51.100.7"),
         14074000, QStringLiteral("usb"), QStringLiteral("0:12:40"), QStringLiteral("FT8")},
        {QStringLiteral("listener"), QStringLiteral("Utrecht, NL"), QStringLiteral("203.0.113.9"),
         6925000, QStringLiteral("am"), QStringLiteral("1:02:00"), {}},
    };
    // The cycle has eight steps, so after step 7 it repeats. For example, n = 11 gives step 3,
    // which connects "listener" on channel 2 and gives that channel 2 campers.
    switch (n % 8) {
    case 0: kiwi.connectUser(0, users[0]); break;
    case 1: kiwi.connectUser(1, users[1]); break;
    // Same user and mode, new tuning: 7040000 becomes 7074000.
    case 2: kiwi.retune(0, 7074000, QStringLiteral("usb")); break;
    case 3: kiwi.connectUser(2, users[2]); kiwi.setCampers(2, 2); break;
    case 4: kiwi.retune(1, 10136000, QStringLiteral("usb")); break;
    // Only channel 0 is vacated; the users on channels 1 and 2 stay through steps 5 and 6.
    case 5: kiwi.disconnectUser(0); break;
    case 6: kiwi.retune(2, 6930000, QStringLiteral("lsb")); break;
    // Clears both remaining users and the campers, so the receiver is empty again when step 0
    // comes round.
    case 7: kiwi.disconnectUser(1); kiwi.disconnectUser(2); kiwi.setCampers(2, 0); break;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("fake-kiwi"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A fake KiwiSDR receiver on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on (0: any free port)."),
                                        QStringLiteral("port"), QStringLiteral("8073"));
    // The upper bound shown in the help is the same constant that the clamp below uses.
    const QCommandLineOption channelsOption(QStringLiteral("channels"),
                                            QStringLiteral("Number of channels (1-%1).").arg(KiwiSDRClass::tunedChannels),
                                            QStringLiteral("count"), QStringLiteral("4"));
    const QCommandLineOption stepOption(QStringLiteral("step"),
                                        QStringLiteral("Seconds between changes (0: no changes)."),
                                        QStringLiteral("seconds"), QStringLiteral("10"));
    const QCommandLineOption nameOption(QStringLiteral("name"), QStringLiteral("Receiver name."),
                                        QStringLiteral("name"), QStringLiteral("Fake KiwiSDR"));
    parser.addOptions({portOption, channelsOption, stepOption, nameOption});
    parser.process(application);

    FakeReceiver kiwi;
    FakeKiwiDemo demo(kiwi);
    // A count that does not parse gives 0, which the clamp raises to 1; a count of 99 is lowered
    // to KiwiSDRClass::tunedChannels.
    kiwi.setChannelCount(qBound<int>(1, parser.value(channelsOption).toInt(), KiwiSDRClass::tunedChannels));
    kiwi.setStatusValue("name", parser.value(nameOption).toUtf8());
    // A port that does not parse gives 0, the same as asking for any free port.
    if (!kiwi.start(static_cast<quint16>(parser.value(portOption).toUInt()))) {
        QTextStream(stderr) << "Cannot listen on 127.0.0.1:" << parser.value(portOption) << "\n";
        return 1;
    }
    // Prints the port actually bound, which differs from the option when it was 0.
    QTextStream(stdout) << "Fake KiwiSDR listening on 127.0.0.1:" << kiwi.port() << Qt::endl;

    QTimer timer;
    int n = 0;
    // The lambda holds n by reference, so each timeout runs the next step of the cycle. Passing
    // kiwi as the context object means the connection goes away together with kiwi.
    QObject::connect(&timer, &QTimer::timeout, &kiwi, [&] { step(kiwi, n++); });
    const int seconds = parser.value(stepOption).toInt();
    // With 0, a negative or an unparsable value, not even the first step runs, so the receiver
    // keeps no users.
    if (seconds > 0) {
        // The first step runs at once, so a user is present from the start; n is 1 when the first
        // timeout comes.
        step(kiwi, n++);
        timer.start(seconds * 1000);
    }
    return application.exec();
}
