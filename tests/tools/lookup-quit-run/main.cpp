// Tarnwick as main() runs it, with a name server that never answers a name
// that starts with "hang-". Writes preferences with that many such Setup
// rows, opens, prints "lookups pending: at least N" once every row's lookup waits, and
// quits as SIGTERM or SIGINT asks. The quit test runs it.
#include "app/App.h"
#include "platform/HostLookup.h"
#include "platform/QuitSignals.h"
#include "polling/KiwiSDRClass.h"

#include <QCommandLineParser>
#include <QTextStream>
#include <QTimer>

#include <chrono>
#include <thread>

namespace {

HostLookup::Addresses neverAnswered(const QString &name)
{
    if (!name.startsWith(QLatin1String("hang-")))
        return HostLookup::systemResolve(name);
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

void writeHangingRows(App &application, int rows)
{
    application.ReadPrefs();
    application.clearReceiverArrays();
    application.growReceiverArrays(rows);
    for (int r = 0; r < rows; ++r) {
        application.url[r] = QStringLiteral("hang-%1.invalid").arg(r + 1);
        application.port[r] = QStringLiteral("8073");
        application.doSave[r] = true;
        application.numLines[r] = KiwiSDRClass::tunedChannels;
    }
    application.numberOfKiwiSDR = rows;
    application.updateSecs = 1;
    application.noUpdateCheck = true;
    application.WritePrefs();
}

} // namespace

int main(int argc, char **argv)
{
    App application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tarnwick with Setup rows whose names never resolve."));
    parser.addHelpOption();
    const QCommandLineOption rowsOption(QStringLiteral("hanging-rows"), QStringLiteral("Rows whose lookups hang."),
                                        QStringLiteral("count"), QStringLiteral("20"));
    parser.addOption(rowsOption);
    parser.process(application);
    const int rows = qBound<int>(1, parser.value(rowsOption).toInt(), App::maxReceivers);

    HostLookup::setResolverForTesting(&neverAnswered);
    writeHangingRows(application, rows);
    QuitSignals quitSignals;
    application.Event_Open();
    QTimer pending;
    QObject::connect(&pending, &QTimer::timeout, &application, [&] {
        if (HostLookup::lookupsInProgress() < rows)
            return;
        pending.stop();
        QTextStream out(stdout);
        out << "lookups pending: at least " << rows << Qt::endl;
    });
    pending.start(50);
    return application.exec();
}
