#include "app/App.h"

#include <QtGlobal>

namespace {
App *theApp = nullptr;
}

App::App(int &argc, char **argv)
    : QApplication(argc, argv)
{
    theApp = this;
    setApplicationName(QStringLiteral("Tarnwick"));
    setApplicationVersion(Version());
}

App::~App()
{
    theApp = nullptr;
}

void App::Event_Open()
{
}

bool App::Event_CancelClose()
{
    return false;
}

App &app()
{
    Q_ASSERT(theApp);
    return *theApp;
}
