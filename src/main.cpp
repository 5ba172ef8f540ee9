#include "app/App.h"
#include "platform/QuitSignals.h"

int main(int argc, char **argv)
{
    App application(argc, argv);
    // SIGTERM and SIGINT quit like the menu's Quit, so the settings are written.
    QuitSignals quitSignals;
    application.Event_Open();
    return application.exec();
}
