#include "app/App.h"
#include "platform/QuitSignals.h"

#include <QTimer>

int main(int argc, char **argv)
{
    App application(argc, argv);
    // SIGTERM and SIGINT quit like the menu's Quit, so the settings are written.
    QuitSignals quitSignals;
    QTimer::singleShot(0, &application, [&application] { application.Event_Open(); });
    return application.exec();
}
