// Tarnwick as its main() runs it, with the DX-label editor opened from the
// File menu and connected to a receiver as a user does it: for measuring the
// editor against a receiver on 127.0.0.1. The receiver directory is a page
// served here, so nothing leaves the machine; run soak-prefs first for the
// polling side.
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

int main(int argc, char **argv)
{
    App application(argc, argv);
    QuitSignals quitSignals;
    QCommandLineParser parser;
    const QCommandLineOption portOption(QStringLiteral("dx-port"), QStringLiteral("The receiver's port."),
                                        QStringLiteral("port"));
    parser.addOption(portOption);
    parser.parse(QCoreApplication::arguments());
    const QString port = parser.value(portOption);

    FakeDirectoryServer directory;
    directory.setReceivers({});
    KiwiListClass::setDirectoryUrlForTesting(directory.directoryUrl());

    QTimer::singleShot(0, &application, [&application, port] {
        application.Event_Open();
        mainMenuBar().dispatch(QStringLiteral("FileDxLabels"), nullptr);
        WindowDxLabels *editor = existingWindowDxLabels();
        if (!editor)
            return;
        editor->TextFieldAddress->setText(QStringLiteral("127.0.0.1"));
        editor->TextFieldPort->setText(port);
        editor->PushButtonConnect->click();
    });
    return application.exec();
}
