// Writes a preferences file that points Tarnwick at a farm of fake receivers
// on 127.0.0.1, for long runs. The file goes where the program will read it,
// so run this with the same HOME / XDG_CONFIG_HOME as the program.
#include "app/App.h"
#include "polling/KiwiSDRClass.h"

#include <QCommandLineParser>
#include <QTextStream>

// Only the receiver rows, the polling period and the two check switches are set here; every other
// setting keeps the value ReadPrefs loads from the existing file, because WritePrefs saves the
// whole App state back.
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
    const QCommandLineOption host(QStringLiteral("host"),
                                  QStringLiteral("Name of the receivers' host; a comma-separated list names "
                                                 "each receiver's in turn, the last for the rest."),
                                  QStringLiteral("name"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption hangingNames(QStringLiteral("hanging-names"),
                                          QStringLiteral("Rows named hang-1.invalid ... before the receivers."),
                                          QStringLiteral("count"), QStringLiteral("0"));
    parser.addOptions({firstPort, count, seconds, checkVersion, checkStatus, host, hangingNames});
    // QCommandLineParser::process prints help and exits for --help, and exits with an error on an
    // unknown option, so nothing is written in those cases.
    parser.process(application);

    // A count that is not a number reads as 0 and is raised to 1; anything above App::maxReceivers
    // is cut to it.
    const int receivers = qBound<int>(1, parser.value(count).toInt(), App::maxReceivers);
    // The hanging rows may only fill what the receivers leave, so the total never exceeds
    // App::maxReceivers; with the default receiver count the hanging rows are forced to 0.
    const int hanging = qBound<int>(0, parser.value(hangingNames).toInt(), int(App::maxReceivers) - receivers);
    const int port0 = parser.value(firstPort).toInt();
    // SkipEmptyParts drops the empty names from "a,,b"; a value of only commas leaves the list
    // empty, and hostOf then falls back to 127.0.0.1.
    const QStringList hosts = parser.value(host).split(u',', Qt::SkipEmptyParts);
    // The index counts real receivers only, after the hanging rows; with --host a,b receiver 0
    // gets a, and receivers 1 and later all get b.
    const auto hostOf = [&hosts](int receiver) {
        return hosts.isEmpty() ? QStringLiteral("127.0.0.1") : hosts.at(qMin(receiver, int(hosts.size()) - 1));
    };
    application.ReadPrefs();
    // The old rows are cleared before growing, so no receiver from the earlier file survives past
    // the new count.
    application.clearReceiverArrays();
    application.growReceiverArrays(hanging + receivers);
    for (int r = 0; r < hanging + receivers; ++r) {
        const bool hangs = r < hanging;
        application.url[r] = hangs ? QStringLiteral("hang-%1.invalid").arg(r + 1) : hostOf(r - hanging);
        // With --hanging-names 2 and --first-port 18073, rows 0 and 1 are hang-1.invalid and
        // hang-2.invalid on 8073, and rows 2 and 3 get ports 18073 and 18074.
        application.port[r] = QString::number(hangs ? 8073 : port0 + r - hanging);
        application.doSave[r] = true;
        application.numLines[r] = KiwiSDRClass::tunedChannels;
    }
    application.numberOfKiwiSDR = hanging + receivers;
    application.updateSecs = parser.value(seconds).toInt();
    // The version check stays off unless --check-version is given.
    application.noUpdateCheck = !parser.isSet(checkVersion);
    application.prefsCheckStatusAndAlarm = parser.isSet(checkStatus);
    application.WritePrefs();
    QTextStream out(stdout);
    out << "Wrote preferences for " << receivers << " receivers";
    if (hanging > 0)
        out << " after " << hanging << " rows whose names do not resolve";
    out << Qt::endl;
    return 0;
}
