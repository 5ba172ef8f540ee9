// Tarnwick as its main() runs it, with the DX-label editor opened from the
// File menu (after --open-after-ms) and, given --dx-port, connected to a
// receiver as a user does it: for measuring the editor against a receiver
// and a directory on 127.0.0.1. The receiver directory is a page
// served here, or one on 127.0.0.1 that --directory-url names, so nothing
// leaves the machine; run soak-prefs first for the polling side.
#include "app/App.h"
#include "app/MainMenuBar.h"
#include "dxlabels/KiwiListClass.h"
#include "dxlabels/WindowDxLabels.h"
#include "platform/QuitSignals.h"
#include "support/FakeDirectoryServer.h"

#include <QCommandLineParser>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

int main(int argc, char **argv)
{
    App application(argc, argv);
    QuitSignals quitSignals;
    QCommandLineParser parser;
    const QCommandLineOption portOption(QStringLiteral("dx-port"), QStringLiteral("The receiver's port."),
                                        QStringLiteral("port"));
    const QCommandLineOption directoryOption(QStringLiteral("directory-url"),
                                             QStringLiteral("The receiver directory, on 127.0.0.1."),
                                             QStringLiteral("url"));
    const QCommandLineOption openAfterOption(QStringLiteral("open-after-ms"),
                                             QStringLiteral("How long the main window runs alone before the "
                                                            "editor is opened."),
                                             QStringLiteral("ms"), QStringLiteral("0"));
    parser.addOptions({portOption, directoryOption, openAfterOption});
    parser.parse(QCoreApplication::arguments());
    const QString port = parser.value(portOption);

    FakeDirectoryServer directory;
    directory.setReceivers({});
    KiwiListClass::setDirectoryUrlForTesting(directory.directoryUrl());
    if (parser.isSet(directoryOption)) {
        const QUrl url(parser.value(directoryOption));
        if (url.host() != QLatin1String("127.0.0.1")) {
            qCritical("The directory must be on 127.0.0.1");
            return 1;
        }
        KiwiListClass::setDirectoryUrlForTesting(url.toString());
    }

    QTimer::singleShot(0, &application, [&application] { application.Event_Open(); });
    QTimer::singleShot(parser.value(openAfterOption).toInt(), &application, [port] {
        mainMenuBar().dispatch(QStringLiteral("FileDxLabels"), nullptr);
        WindowDxLabels *editor = existingWindowDxLabels();
        if (!editor || port.isEmpty())
            return;
        editor->TextFieldAddress->setText(QStringLiteral("127.0.0.1"));
        editor->TextFieldPort->setText(port);
        editor->PushButtonConnect->click();
    });
    return application.exec();
}
