/*
 * Gives each directory test a fake directory server and clean settings, and points the receiver
 * list at that server in SetUp. TearDown closes the favourites windows and the editor, ends the
 * directory download, runs deferred deletes, removes both favourites files and restores the
 * earlier directory address. Tests write favourites with putFile before calling openAndWait, which
 * waits until the pop-up holds the expected number of rows. visibleBoxes finds shown message boxes
 * by their object name.
 */
#pragma once

#include "EndDirectoryDownload.h"

#include "dxlabels/FavoritesFile.h"
#include "dxlabels/KiwiListClass.h"
#include "dxlabels/WindowDxLabels.h"
#include "dxlabels/WindowFavoriteKiwis.h"
#include "support/FakeDirectoryServer.h"
#include "support/HangBound.h"
#include "support/SettingsReset.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

// The editor's directory is a fake server and its favourites are files the
// test writes; every window the test opened is closed afterwards, and the
// settings, the directory's address and its download are as before.
class DirectoryFixture : public ::testing::Test
{
public:
    static void putFile(const QString &path, const QByteArray &bytes)
    {
        // Creates any missing parent folders so a favourites path in a fresh folder can be
        // written; if the file cannot be opened, the test fails and this helper returns.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static QList<QMessageBox *> visibleBoxes(const QString &objectName)
    {
        QList<QMessageBox *> boxes;
        // Scans every top-level widget; a box is kept only while it is shown and has exactly this
        // object name.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (box && box->isVisible() && box->objectName() == objectName)
                boxes.append(box);
        }
        return boxes;
    }

protected:
    void SetUp() override
    {
        // Saved before the override so TearDown can restore it; the fake server's address is in
        // place before any window starts a download.
        previousUrl = KiwiListClass::directoryUrl();
        KiwiListClass::setDirectoryUrlForTesting(server.directoryUrl());
        // Removes both favourites files first, so a file left by an earlier run cannot add rows.
        removeFavouriteFiles();
    }
    void TearDown() override
    {
        // Closes every visible favourites window the test opened.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<WindowFavoriteKiwis *>(widget) && widget->isVisible())
                widget->close();
        }
        if (WindowDxLabels *editor = existingWindowDxLabels())
            editor->close();
        endDirectoryDownload();
        // Runs deferred deletes now, so the windows closed above are destroyed before the files
        // are removed and the address is restored, rather than living on into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        removeFavouriteFiles();
        KiwiListClass::setDirectoryUrlForTesting(previousUrl);
    }

    // Opens the editor and waits until its first download has filled the pop-up.
    static WindowDxLabels &openAndWait(qsizetype expectedRows)
    {
        WindowDxLabels &editor = windowDxLabels();
        // If the row count does not reach expectedRows within hangBoundMs, the test fails without
        // stopping and prints the count reached; the editor is returned either way.
        EXPECT_TRUE(QTest::qWaitFor([&] { return editor.PopupMenuKiwiList->count() == int(expectedRows); },
                                    hangBoundMs))
            << editor.PopupMenuKiwiList->count();
        return editor;
    }

    // Both are built before SetUp and destroyed after TearDown, so the server outlives the
    // download that TearDown ends.
    CleanSettings settings;
    FakeDirectoryServer server;

private:
    static void removeFavouriteFiles()
    {
        QFile::remove(FavoritesFile::applicationDataPath());
        QFile::remove(FavoritesFile::programFolderPath());
    }

    // The directory address in force before SetUp; TearDown restores it last.
    QString previousUrl;
};
