/*
 * Runs the application from start to quit: the constructor makes this the object app() returns and
 * binds the menu bar's application items, Event_Open reads the settings, builds and fills the main
 * window and starts the version check, and each Quit event goes through Event_CancelClose, which
 * writes the settings back. The eight per-receiver arrays change length only together, through
 * growReceiverArrays and clearReceiverArrays. The desktop notifier is made on first use unless one
 * has been set first.
 */
#include "app/App.h"

#include "app/MainMenuBar.h"
#include "app/PrefsFile.h"
#include "app/VersionCheck.h"
#include "mainwindow/Window1.h"
#include "platform/Folders.h"
#include "platform/DBusNotifier.h"
#include "platform/ProcessActivity.h"
#include "platform/SystemServices.h"
#include "platform/TextUtil.h"

#include "BuildConfig.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>

#include <csignal>

namespace {
App *theApp = nullptr;
}

App::App(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // Set before the menu bar and its handlers are made, so app() is valid from here to the
    // destructor.
    theApp = this;
    // A file-size limit (ulimit -f) then fails the write with EFBIG, as a full
    // disk does, and the files' own handling keeps them whole; the signal's
    // default would end the program with a cut line and unsaved settings.
    std::signal(SIGXFSZ, SIG_IGN);
    setApplicationName(QStringLiteral("Tarnwick"));
    setApplicationVersion(Version());
    versionServer = QString::fromUtf8(BuildConfig::versionServer);
    // Made before the handlers are bound, since _ApplicationAddMenuHandlers and
    // AddDxLabelsMenuItem go through m_menuBar.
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

Notifier &App::notifier()
{
    // Made on first use, so joining the session bus stays off the start path; a notifier given to
    // setNotifier before then is kept.
    if (!m_notifier)
        m_notifier = std::make_unique<DBusNotifier>();
    return *m_notifier;
}

void App::setNotifier(std::unique_ptr<Notifier> notifier)
{
    // Replaces the current notifier; the old one is destroyed here.
    m_notifier = std::move(notifier);
}

void App::Event_Open()
{
    // Seeded afresh each run, so random choices differ between runs.
    myRandom = std::mt19937(std::random_device{}());
    // The order matters: settings are read first, window1() then builds the window, and
    // fillMainWindowFromSettings puts the read values on it.
    ReadPrefs();
    menuItem(QStringLiteral("EditCheckForLatestVersion"))->setChecked(!noUpdateCheck);
    window1();
    fillMainWindowFromSettings();
    if (!noUpdateCheck)
        CheckForTheLatestVersion();
    // Nothing on the window needs the buses: they are joined once it is up,
    // which takes a few milliseconds each off the start.
    QTimer::singleShot(0, this, [this] {
        SleepDisableHandle = ProcessActivity::begin(QStringLiteral("Sync running"));
        // Called only for its effect: it makes the default notifier if none is set yet.
        notifier();
    });
}

void App::fillMainWindowFromSettings()
{
    Window1 &window = window1();
    window.TextFieldUpdateRate()->setText(QString::number(updateSecs));
    window.CheckBoxStatus()->setChecked(prefsCheckStatusAndAlarm);
    window.InitSetup();
}

bool App::Event_CancelClose()
{
    WritePrefs();
    // Always returns false, after the settings are written.
    return false;
}

bool App::IsEventImplemented(const QString &eventName)
{
    return eventName == QLatin1String("Open") || eventName == QLatin1String("CancelClose");
}

bool App::event(QEvent *event)
{
    // Writes the settings on each Quit before QApplication handles the event.
    if (event->type() == QEvent::Quit)
        Event_CancelClose();
    return QApplication::event(event);
}

void App::WritePrefs()
{
    // Makes the folder first, so a first run can create the file; a failed write is only logged.
    QDir().mkpath(Folders::preferencesFolder());
    const QString problem = PrefsFile::write(PrefsFile::path(), *this);
    if (!problem.isEmpty())
        qWarning("Could not write the preferences file %s: %s", qUtf8Printable(PrefsFile::path()),
                 qUtf8Printable(problem));
}

void App::ReadPrefs()
{
    // Emptied first because growReceiverArrays never shortens them, so entries from an earlier
    // read cannot stay behind.
    clearReceiverArrays();
    const QString problem = PrefsFile::read(PrefsFile::path(), *this);
    if (problem.isEmpty())
        return;
    const QString line = QLatin1String("Could not read ") + PrefsFile::path() + QLatin1String(": ") + problem;
    qWarning("%s", qUtf8Printable(line));
    // The main window is made just after the settings are read.
    QTimer::singleShot(0, this, [line] { window1().AppendDebugLine(line); });
}

void App::CheckForTheLatestVersion()
{
    // Parented to the App, so it is deleted with the application at the latest.
    auto *check = new VersionCheck(this);
    check->CheckForLatestVersion(TextUtil::toInteger(QString::fromUtf8(BuildConfig::productNumber)),
                                 QString::fromUtf8(BuildConfig::productPage));
}

void App::growReceiverArrays(qsizetype length)
{
    // Say url holds 2 and length is 5: three default entries go to each of the eight lists. A
    // length at or below the current size adds nothing.
    while (url.size() < length) {
        url.append(QString());
        port.append(QString());
        doNotifyLogonOff.append(false);
        doSave.append(false);
        numLines.append(0);
        lastReceivedStatusTimestamp.append(0.0);
        kiwiStatusMsg.append(QString());
        doNotifyFreqChange.append(false);
    }
}

void App::clearReceiverArrays()
{
    url.clear();
    port.clear();
    doNotifyLogonOff.clear();
    doSave.clear();
    numLines.clear();
    lastReceivedStatusTimestamp.clear();
    kiwiStatusMsg.clear();
    doNotifyFreqChange.clear();
}

bool App::_EditAboutTarnwick_Action()
{
    QMessageBox box;
    box.setObjectName(QStringLiteral("AboutBox"));
    box.setTextFormat(Qt::PlainText);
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
    // noUpdateCheck follows the item's new checked state, so the check mark shows whether the
    // version is checked at start.
    noUpdateCheck = !item->isChecked();
    return true;
}

App &app()
{
    // Null before the App is made and after its destructor runs.
    Q_ASSERT(theApp);
    return *theApp;
}
