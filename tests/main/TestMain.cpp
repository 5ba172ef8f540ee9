#include "app/App.h"
#include "dxlabels/KiwiListClass.h"
#include "mainwindow/Window1.h"
#include "platform/Folders.h"
#include "support/RecordingNotifier.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Every test program runs inside a real App (the settings store) with Qt's
// test paths, so no test touches the user's own preferences or documents.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    App app(argc, argv);
    // Test programs share one session bus; a notice posted by one must not
    // land in another's fake notification server. Tests of the bus install
    // the real notifier themselves.
    app.setNotifier(std::make_unique<RecordingNotifier>());
    QTemporaryDir programFolder;
    Folders::setProgramFolderForTesting(programFolder.path());
    QTemporaryDir documentsFolder;
    Folders::setDocumentsFolderForTesting(documentsFolder.path());
    QTemporaryDir preferencesFolder;
    Folders::setPreferencesFolderForTesting(preferencesFolder.path());
    QTemporaryDir applicationDataFolder;
    Folders::setApplicationDataFolderForTesting(applicationDataFolder.path());
    // No test may reach the public receiver directory: unless a test starts a
    // directory server of its own, downloads go to a closed local port.
    KiwiListClass::setDirectoryUrlForTesting(QStringLiteral("http://127.0.0.1:1/public/"));
    // Nothing listens on the discard port: a test that chooses the Rankings
    // tab without a list server of its own reaches no outside address.
    Window1::setRankingListUrlForTesting(QStringLiteral("http://127.0.0.1:9/"));
    return RUN_ALL_TESTS();
}
