#include "app/App.h"
#include "dxlabels/KiwiListClass.h"
#include "mainwindow/Window1.h"
#include "platform/Folders.h"
#include "support/LeftBehindCheck.h"
#include "support/QtWarningCheck.h"
#include "support/RecordingNotifier.h"
#include "support/SettingsReset.h"
#include "support/TestRunAddresses.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Every test program runs inside a real App (the settings store) with Qt's
// test paths, so no test touches the user's own preferences or documents.
// What is set here is the state each test starts from and puts back.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    App app(argc, argv);
    // Test programs share one session bus; a notice posted by one must not
    // land in another's fake notification server. Tests of the bus install
    // the real notifier themselves.
    installRecordingNotifier();
    QTemporaryDir programFolder;
    Folders::setProgramFolderForTesting(programFolder.path());
    QTemporaryDir documentsFolder;
    Folders::setDocumentsFolderForTesting(documentsFolder.path());
    QTemporaryDir preferencesFolder;
    Folders::setPreferencesFolderForTesting(preferencesFolder.path());
    QTemporaryDir applicationDataFolder;
    Folders::setApplicationDataFolderForTesting(applicationDataFolder.path());
    KiwiListClass::setDirectoryUrlForTesting(TestRunAddresses::directoryUrl);
    Window1::setRankingListUrlForTesting(TestRunAddresses::rankingListUrl);
    app.versionServer = TestRunAddresses::versionServer;
    // Every test starts from these settings and leaves them so.
    resetSettings();
    // A Qt warning that marks a fault fails the test that caused it.
    const QtWarningCheck warningCheck;
    // What a test leaves behind fails it, and is put back before the next.
    ::testing::UnitTest::GetInstance()->listeners().Append(new LeftBehindCheck);
    return RUN_ALL_TESTS();
}
