// Tarnwick as main() runs it, with one Setup row whose receiver redirects
// every poll to an https server whose handshakes never end: each is held,
// where it starts on its TLS thread, for as long as the program runs (as a
// computation that cannot be interrupted would hold it). Prints "handshake
// held" once one is, and quits as SIGTERM or SIGINT asks. The quit test runs
// it.
#include "app/App.h"
#include "platform/HttpExchange.h"
#include "platform/QuitSignals.h"
#include "platform/TlsThreads.h"
#include "polling/KiwiSDRClass.h"
#include "support/LocalHttpServer.h"

#include <QTcpServer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

void holdForever()
{
    static std::atomic<bool> said{false};
    if (!said.exchange(true)) {
        std::printf("handshake held\n");
        std::fflush(stdout);
    }
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

void writeRow(App &application, quint16 port)
{
    application.ReadPrefs();
    application.clearReceiverArrays();
    application.growReceiverArrays(1);
    application.url[0] = QStringLiteral("127.0.0.1");
    application.port[0] = QString::number(port);
    application.doSave[0] = true;
    application.numLines[0] = KiwiSDRClass::tunedChannels;
    application.numberOfKiwiSDR = 1;
    application.updateSecs = 1;
    application.noUpdateCheck = true;
    application.WritePrefs();
}

} // namespace

int main(int argc, char **argv)
{
    App application(argc, argv);
    // Connections are taken and never spoken to: the handshake is held first.
    QTcpServer secure;
    secure.listen(QHostAddress::LocalHost, 0);
    LocalHttpServer receiver;
    receiver.setHandler([&](const LocalHttpServer::Request &request) {
        LocalHttpServer::Response response;
        response.rawReply = "HTTP/1.1 302 Found\r\nLocation: https://127.0.0.1:" + QByteArray::number(secure.serverPort())
            + request.target + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        return response;
    });
    HttpExchange::setHandshakeHookForTesting(&holdForever);
    writeRow(application, receiver.port());
    QuitSignals quitSignals;
    application.Event_Open();
    return TlsThreads::stopOrEndProcess(application.exec());
}
