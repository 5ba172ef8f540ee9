#pragma once

#include "polling/AlarmClass.h"

#include "BuildConfig.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <random>

class KiwiListClass;
class MainMenuBar;
class Notifier;
class ProcessActivity;
class VersionCheck;

// The application object: starts and stops the program and holds every
// setting and the per-receiver arrays for the whole run.
class App : public QApplication
{
    Q_OBJECT

public:
    App(int &argc, char **argv);
    ~App() override;

    static constexpr int majorVersion = BuildConfig::versionMajor;
    static constexpr int minorVersion = BuildConfig::versionMinor;
    static constexpr int revisionVersion = BuildConfig::versionRevision;
    static QString Version() { return QString::fromLatin1(BuildConfig::version); }
    static QString LongVersion() { return QStringLiteral("Tarnwick ") + Version(); }

    // At most this many receivers are configured: the main window has one
    // receiver slot for each, 0 to maxReceivers - 1.
    static constexpr qint64 maxReceivers = 21;

    // Per-receiver arrays, indexed by slot; always of one length, never
    // shorter than numberOfKiwiSDR. Change their length only through
    // growReceiverArrays / clearReceiverArrays.
    QList<QString> url;
    QList<QString> port;
    QList<bool> doNotifyLogonOff;
    QList<bool> doSave;
    QList<qint64> numLines;
    QList<double> lastReceivedStatusTimestamp;
    QList<QString> kiwiStatusMsg;
    QList<bool> doNotifyFreqChange;

    qint64 numberOfKiwiSDR = 0;
    qint64 updateSecs = 0;
    QString ignoreIP;
    qint64 prefsWindowWidth = 0;
    qint64 prefsWindowHeight = 0;
    QList<AlarmClass> alarms;
    std::mt19937 myRandom;

    QString prefsUserNameMarkers;
    QString prefsAddressMarkers;
    QString prefsPortMarkers;
    bool prefsAdminMarkers = false;
    qint64 prefsMarkerRangeHigh = 0;
    qint64 prefsMarkerRangeLow = 0;
    QPointer<KiwiListClass> theKiwiList;

    bool prefsCheckStatusAndAlarm = false;
    bool noUpdateCheck = false;
    qint64 lastUpdateCheckVersion = 0;
    std::shared_ptr<ProcessActivity> SleepDisableHandle;

    // Where the version check asks (numeric address, optionally ":port" for
    // tests); the build's setting by default. Not stored.
    QString versionServer;

    void Event_Open();
    bool Event_CancelClose();
    // The application's own events: Open and CancelClose, nothing else.
    static bool IsEventImplemented(const QString &eventName);

    void WritePrefs();
    void ReadPrefs();
    void CheckForTheLatestVersion();

    // Appends entries (empty text, false, 0) to all eight per-receiver arrays
    // until they hold length entries; never shortens them.
    void growReceiverArrays(qsizetype length);
    void clearReceiverArrays();
    qsizetype receiverArrayLength() const { return url.size(); }

    bool _EditAboutTarnwick_Action();
    bool _FileVisitWebsiteForInstructions_Action();
    bool _EditCheckForLatestVersion_Action();

    // The one menu bar (see mainMenuBar()).
    MainMenuBar &theMenuBar() { return *m_menuBar; }

    // Where desktop notifications go, on the session bus unless a test puts a
    // recording one in place.
    Notifier &notifier();
    void setNotifier(std::unique_ptr<Notifier> notifier);

protected:
    // Every quit (menu, shortcut, last window closed, SIGTERM) arrives here.
    bool event(QEvent *event) override;

private:
    void _ApplicationAddMenuHandlers();
    void fillMainWindowFromSettings();

    std::unique_ptr<MainMenuBar> m_menuBar;
    std::unique_ptr<Notifier> m_notifier;
};

// The one application object; valid from its construction to the end of the run.
App &app();
