#pragma once

#include "dxlabels/DirectoryFixture.h"
#include "dxlabels/KiwiListClass.h"
#include "dxlabels/WindowDxLabels.h"
#include "mainwindow/WindowFixture.h"
#include "rankings/SnrGraphWindow.h"
#include "support/TestRunAddresses.h"

#include <QApplication>
#include <QPointer>

// The main window's downloads that the user starts: the receiver directory
// (the DX-label editor reads it as it opens), the S/N history, the public
// ranking list.
enum class Download { Directory, SnrHistory, RankingList };

// A window test that starts downloads from addresses of its own and puts
// back, after each, what starting them left: the editor, S/N graph windows,
// the addresses, and the main windows a failed poll opened.
class DownloadTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        previousDirectoryUrl = KiwiListClass::directoryUrl();
    }

    void TearDown() override
    {
        if (WindowDxLabels *editor = existingWindowDxLabels())
            editor->close();
        endDirectoryDownload();
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<SnrGraphWindow *>(widget))
                delete widget;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KiwiListClass::setDirectoryUrlForTesting(previousDirectoryUrl);
        Window1::setRankingListUrlForTesting(TestRunAddresses::rankingListUrl);
        // A failed /status request reports to the program's main window, and
        // opens it: it goes with the test that opened it.
        // Guarded: deleting one window deletes the top-level windows it owns.
        QList<QPointer<QWidget>> others;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<Window1 *>(widget) && widget != window.get())
                others.append(widget);
        }
        for (const QPointer<QWidget> &other : std::as_const(others))
            delete other.data();
        WindowTest::TearDown();
    }

    // Opens the editor, which reads the directory at its address, beside a
    // receiver that is polled and never answers.
    void openDirectory()
    {
        configureReceivers(1);
        open();
        windowDxLabels();
    }

    // Chooses the Rankings tab, which reads the list at its address.
    void showRankings()
    {
        configureReceivers(1);
        open();
        showPage(Window1::MainPage);
        window->TabPanelMain()->setCurrentIndex(Window1::RankingsPage);
    }

    QString previousDirectoryUrl;
};
