// Opens an SNR graph window on a fake receiver's /snr history (127.0.0.1
// only) and saves what the screen shows of it as a PNG. Run under Xvfb:
//   xvfb-run -a build/snr-graph-shot shot.png
#include "app/App.h"
#include "rankings/SnrGraphWindow.h"
#include "rankings/SnrGraphingClass.h"
#include "support/FakeReceiver.h"
#include "support/FakeReceiverSnr.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTextStream>
#include <QTimer>

int main(int argc, char **argv)
{
    App application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString output = args.value(1, QStringLiteral("snr-graph.png"));

    FakeReceiver kiwi;
    if (!kiwi.start()) {
        QTextStream(stderr) << "cannot listen on 127.0.0.1\n";
        return 1;
    }
    FakeReceiverSnr::serve(kiwi, FakeReceiverSnr::history(QDateTime::currentDateTime(), 48));

    auto *window = new SnrGraphWindow;
    window->resize(900, 560);
    window->init(QStringLiteral("http://127.0.0.1:%1").arg(kiwi.port()));

    int exitCode = 2;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (window->CanvasSnrGraphs()->snrArray.isEmpty())
            return;
        poll.stop();
        QTimer::singleShot(300, [&] {
            const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(window->winId());
            exitCode = shot.save(output) ? 0 : 3;
            QTextStream(stdout) << output << " " << window->windowTitle() << "\n";
            QCoreApplication::exit(exitCode);
        });
    });
    poll.start(50);
    QTimer::singleShot(10000, [] { QCoreApplication::exit(4); });
    application.exec();
    return exitCode;
}
