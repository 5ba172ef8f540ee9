#include "app/App.h"
#include "platform/QuitSignals.h"
#include "platform/TlsThreads.h"

int main(int argc, char **argv)
{
    App application(argc, argv);
    // SIGTERM and SIGINT quit like the menu's Quit, so the settings are written.
    QuitSignals quitSignals;
    application.Event_Open();
    // The preferences were written as the quit began, and the logs are
    // written line by line: nothing the user keeps is left for after the
    // event loop, so a TLS thread still inside a handshake's computation is
    // not waited for.
    return TlsThreads::stopOrEndProcess(application.exec());
}
