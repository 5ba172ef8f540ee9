// Tarnwick as main() runs it, with Setup rows that hold the quit up where
// they can. By default, a name server that never answers a name that starts
// with "hang-": writes preferences with that many such Setup rows, opens,
// and prints "lookups pending: at least N" once every row's lookup waits.
// With --held-handshake, one Setup row whose receiver redirects every poll
// to an https server whose handshakes never end: each is held where it
// starts, on its TLS thread, for as long as the program runs (as a
// computation that cannot be interrupted holds it); prints "handshake held"
// once one is. Either way it quits as SIGTERM or SIGINT asks. The quit tests
// run it.
#include "app/App.h"
#include "platform/HostLookup.h"
#include "platform/HttpExchange.h"
#include "platform/QuitSignals.h"
#include "platform/TlsThreads.h"
#include "polling/KiwiSDRClass.h"
#include "support/LocalHttpServer.h"

#include <QCommandLineParser>
#include <QTcpServer>
#include <QTextStream>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

[[noreturn]] void sleepForever()
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

HostLookup::Addresses neverAnswered(const QString &name)
{
    if (!name.startsWith(QLatin1String("hang-")))
        return HostLookup::systemResolve(name);
    sleepForever();
}

void holdHandshake()
{
    static std::atomic<bool> said{false};
    if (!said.exchange(true)) {
        std::printf("handshake held\n");
        std::fflush(stdout);
    }
    sleepForever();
}

// Setup rows of these hosts at these ports, polled every second.
void writeRows(App &application, const QList<QPair<QString, QString>> &rows)
{
    application.ReadPrefs();
    application.clearReceiverArrays();
    application.growReceiverArrays(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        application.url[r] = rows[r].first;
        application.port[r] = rows[r].second;
        application.doSave[r] = true;
        application.numLines[r] = KiwiSDRClass::tunedChannels;
    }
    application.numberOfKiwiSDR = int(rows.size());
    application.updateSecs = 1;
    application.noUpdateCheck = true;
    application.WritePrefs();
}

} // namespace

int main(int argc, char **argv)
{
    App application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tarnwick with Setup rows that hold the quit up."));
    parser.addHelpOption();
    const QCommandLineOption rowsOption(QStringLiteral("hanging-rows"), QStringLiteral("Rows whose lookups hang."),
                                        QStringLiteral("count"), QStringLiteral("20"));
    const QCommandLineOption handshakeOption(QStringLiteral("held-handshake"),
                                             QStringLiteral("One row whose polls end in a handshake held forever."));
    parser.addOption(rowsOption);
    parser.addOption(handshakeOption);
    parser.process(application);
    const int rows = qBound<int>(1, parser.value(rowsOption).toInt(), App::maxReceivers);

    // The https server takes connections and never speaks: the handshake is
    // held before it would.
    QTcpServer secure;
    LocalHttpServer receiver;
    QTimer pending;
    if (parser.isSet(handshakeOption)) {
        secure.listen(QHostAddress::LocalHost, 0);
        receiver.setHandler([&](const LocalHttpServer::Request &request) {
            LocalHttpServer::Response response;
            response.rawReply = "HTTP/1.1 302 Found\r\nLocation: https://127.0.0.1:"
                + QByteArray::number(secure.serverPort()) + request.target
                + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            return response;
        });
        HttpExchange::setHandshakeHookForTesting(&holdHandshake);
        writeRows(application, {{QStringLiteral("127.0.0.1"), QString::number(receiver.port())}});
    } else {
        HostLookup::setResolverForTesting(&neverAnswered);
        QList<QPair<QString, QString>> hanging;
        for (int r = 1; r <= rows; ++r)
            hanging.append({QStringLiteral("hang-%1.invalid").arg(r), QStringLiteral("8073")});
        writeRows(application, hanging);
        QObject::connect(&pending, &QTimer::timeout, &application, [&] {
            if (HostLookup::lookupsInProgress() < rows)
                return;
            pending.stop();
            QTextStream out(stdout);
            out << "lookups pending: at least " << rows << Qt::endl;
        });
        pending.start(50);
    }
    QuitSignals quitSignals;
    application.Event_Open();
    return TlsThreads::stopOrEndProcess(application.exec());
}
