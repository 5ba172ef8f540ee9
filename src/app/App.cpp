#include "app/App.h"

#include "app/MainMenuBar.h"
#include "mainwindow/Window1.h"
#include "platform/DBusNotifier.h"
#include "platform/ProcessActivity.h"
#include "platform/SystemServices.h"

#include "BuildConfig.h"

#include <QAction>
#include <QMessageBox>
#include <QUrl>

namespace {
App *theApp = nullptr;
}

App::App(int &argc, char **argv)
    : QApplication(argc, argv)
    , m_notifier(std::make_unique<DBusNotifier>())
{
    theApp = this;
    setApplicationName(QStringLiteral("Tarnwick"));
    setApplicationVersion(Version());
    m_menuBar = std::make_unique<MainMenuBar>();
    _ApplicationAddMenuHandlers();
    Window1::AddDxLabelsMenuItem(*m_menuBar);
}

App::~App()
{
    m_menuBar.reset();
    theApp = nullptr;
}

void App::_ApplicationAddMenuHandlers()
{
    m_menuBar->bindApplication(QStringLiteral("EditAboutTarnwick"), [this] { return _EditAboutTarnwick_Action(); });
    m_menuBar->bindApplication(QStringLiteral("FileVisitWebsiteForInstructions"),
                               [this] { return _FileVisitWebsiteForInstructions_Action(); });
    m_menuBar->bindApplication(QStringLiteral("EditCheckForLatestVersion"),
                               [this] { return _EditCheckForLatestVersion_Action(); });
}

void App::setNotifier(std::unique_ptr<Notifier> notifier)
{
    m_notifier = std::move(notifier);
}

void App::Event_Open()
{
}

bool App::Event_CancelClose()
{
    return false;
}

bool App::_EditAboutTarnwick_Action()
{
    QMessageBox box;
    box.setObjectName(QStringLiteral("AboutBox"));
    box.setText(QStringLiteral("Tarnwick Version: ") + Version());
    box.exec();
    return true;
}

bool App::_FileVisitWebsiteForInstructions_Action()
{
    SystemServices::openUrl(QUrl(QString::fromUtf8(BuildConfig::productPage)));
    return true;
}

bool App::_EditCheckForLatestVersion_Action()
{
    QAction *item = menuItem(QStringLiteral("EditCheckForLatestVersion"));
    item->setChecked(!item->isChecked());
    noUpdateCheck = !item->isChecked();
    return true;
}

App &app()
{
    Q_ASSERT(theApp);
    return *theApp;
}
