// Writes a preferences file that points Tarnwick at a farm of fake receivers
// on 127.0.0.1, for long runs. The file goes where the program will read it,
// so run this with the same HOME / XDG_CONFIG_HOME as the program.
#include "app/App.h"
#include "polling/KiwiSDRClass.h"

#include <QCommandLineParser>
#include <QTextStream>

int main(int argc, char **argv)
{
    App application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Preferences for a long run against fake receivers."));
    parser.addHelpOption();
    const QCommandLineOption firstPort(QStringLiteral("first-port"), QStringLiteral("Port of the first receiver."),
                                       QStringLiteral("port"), QStringLiteral("18073"));
    const QCommandLineOption count(QStringLiteral("receivers"), QStringLiteral("Number of receivers."),
                                   QStringLiteral("count"), QString::number(App::maxReceivers));
    const QCommandLineOption seconds(QStringLiteral("refresh"), QStringLiteral("Polling period in seconds."),
                                     QStringLiteral("seconds"), QStringLiteral("1"));
    const QCommandLineOption checkVersion(QStringLiteral("check-version"),
                                          QStringLiteral("Leave the start-up version check on."));
    const QCommandLineOption checkStatus(QStringLiteral("check-status"),
                                         QStringLiteral("Turn receiver-status notices on (the Setup tab's \"Status\")."));
    parser.addOptions({firstPort, count, seconds, checkVersion, checkStatus});
    parser.process(application);

    const int receivers = qBound<int>(1, parser.value(count).toInt(), App::maxReceivers);
    const int port0 = parser.value(firstPort).toInt();
    application.ReadPrefs();
    application.clearReceiverArrays();
    application.growReceiverArrays(receivers);
    for (int r = 0; r < receivers; ++r) {
        application.url[r] = QStringLiteral("127.0.0.1");
        application.port[r] = QString::number(port0 + r);
        application.doSave[r] = true;
        application.numLines[r] = KiwiSDRClass::tunedChannels;
    }
    application.numberOfKiwiSDR = receivers;
    application.updateSecs = parser.value(seconds).toInt();
    application.noUpdateCheck = !parser.isSet(checkVersion);
    application.prefsCheckStatusAndAlarm = parser.isSet(checkStatus);
    application.WritePrefs();
    QTextStream(stdout) << "Wrote preferences for " << receivers << " receivers" << Qt::endl;
    return 0;
}
