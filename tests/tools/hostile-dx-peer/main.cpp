// A hostile DX-label receiver on 127.0.0.1 for measuring the editor against
// it. It answers the upgrade and the authorisation as a receiver does, then
// floods the connection: "messages" sends endless 256 KB MSG frames;
// "pings" stops reading and sends endless pings of --ping-bytes each;
// "biglabel" sends no flood but holds a label with a very long name.
#include "support/FakeKiwiLabelStore.h"
#include "support/FakeReceiver.h"
#include "support/FakeReceiverWebsocket.h"
#include "support/SocketFlood.h"
#include "support/WebsocketTestFrames.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

#include <memory>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A DX-label receiver on 127.0.0.1 that floods the editor."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port (0: any free port)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption modeOption(QStringLiteral("mode"), QStringLiteral("messages, pings or biglabel."),
                                        QStringLiteral("mode"), QStringLiteral("messages"));
    const QCommandLineOption pingOption(QStringLiteral("ping-bytes"), QStringLiteral("Payload of each ping."),
                                        QStringLiteral("bytes"), QStringLiteral("125"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("Run this long, then quit."),
                                           QStringLiteral("seconds"), QStringLiteral("70"));
    const QCommandLineOption labelOption(QStringLiteral("label-chars"),
                                         QStringLiteral("For the mode biglabel: the long label's name."),
                                         QStringLiteral("characters"), QStringLiteral("900000"));
    parser.addOptions({portOption, modeOption, pingOption, secondsOption, labelOption});
    parser.process(application);
    // "biglabel" floods nothing: it holds one label whose name is
    // --label-chars long beside a short one, and answers like a receiver.
    const bool bigLabel = parser.value(modeOption) == QLatin1String("biglabel");

    const bool pings = parser.value(modeOption) == QLatin1String("pings");
    const QByteArray frame = pings
        ? WebsocketTestFrames::serverFrame(9, QByteArray(parser.value(pingOption).toInt(), 'p'))
        : WebsocketTestFrames::serverFrame(2, "MSG flood " + QByteArray(256 * 1024, 'x'));

    FakeReceiver receiver;
    FakeKiwiLabelStore store;
    store.add(7050, QStringLiteral("Net"));
    if (bigLabel)
        store.add(7100, QString(parser.value(labelOption).toLongLong(), QLatin1Char('x')));
    const FakeReceiverWebsocket::Options options;
    std::unique_ptr<SocketFlood> flood;
    FakeReceiverWebsocket::install(receiver, store, options, [&](FakeReceiverWebsocket *endpoint) {
        // The flood starts once the editor has authorised, as a receiver's
        // stream would.
        QObject::connect(endpoint, &FakeReceiverWebsocket::commandReceived, endpoint,
                         [&, endpoint](const QString &command) {
                             if (bigLabel || !command.startsWith(QLatin1String("SET auth")))
                                 return;
                             if (pings)
                                 endpoint->stopReading();
                             auto *socket = qobject_cast<QTcpSocket *>(endpoint->parent());
                             flood = std::make_unique<SocketFlood>(socket, frame);
                             QObject::connect(socket, &QTcpSocket::disconnected, endpoint, [&] {
                                 QTextStream(stdout) << "Editor's connection ended after " << flood->sent()
                                                     << " bytes of flood" << Qt::endl;
                             });
                         });
    });
    if (!receiver.start(static_cast<quint16>(parser.value(portOption).toUInt()))) {
        QTextStream(stderr) << "Cannot listen on 127.0.0.1\n";
        return 1;
    }
    QTextStream(stdout) << "Hostile DX-label receiver on 127.0.0.1:" << receiver.port() << Qt::endl;
    QTimer::singleShot(parser.value(secondsOption).toInt() * 1000, &application, &QCoreApplication::quit);
    const int status = application.exec();
    if (flood)
        QTextStream(stdout) << "Flood sent " << flood->sent() << " bytes" << Qt::endl;
    return status;
}
