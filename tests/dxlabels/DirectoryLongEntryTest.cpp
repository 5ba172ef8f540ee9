#include "DirectoryFixture.h"
#include "dxlabels/DirectoryPageParser.h"
#include "dxlabels/KiwiListClass.h"
#include "dxlabels/WindowDxLabels.h"
#include "mainwindow/Window1.h"
#include "support/HangBound.h"
#include "support/SettingsReset.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr qsizetype shown = 1024;
// The longest text a pop-up row may hold: the shown part and the mark.
constexpr qsizetype longestRow = shown + 40;

// A directory entry or a favourite whose name or address runs to megabytes
// reaches the pop-up and the connection fields at a bounded length.
using DirectoryLongEntryTest = DirectoryFixture;

TEST_F(DirectoryLongEntryTest, LongNamesReachThePopUpCutWithAMark)
{
    const QByteArray favouriteName = "Start " + QByteArray(1024 * 1024, 'f');
    // As long as a page under the download's limit allows.
    const QByteArray directoryName = "Start " + QByteArray(8'000'000, 'n');
    putFile(FavoritesFile::applicationDataPath(), "fav.example;8073;" + favouriteName + "\n");
    server.setReceivers({{directoryName, "dir.example:8074"}, {"Short", "short.example:8075"}});
    WindowDxLabels &editor = openAndWait(3);
    const QComboBox &popup = *editor.PopupMenuKiwiList;
    for (int row = 0; row < popup.count(); ++row)
        EXPECT_LE(popup.itemText(row).size(), longestRow) << row;
    EXPECT_EQ(popup.itemText(0), QStringLiteral("Start ") + QString(1018, u'f') + QStringLiteral("... (1048582 characters)"));
    EXPECT_EQ(popup.itemText(1), QStringLiteral("Start ") + QString(1018, u'n') + QStringLiteral("... (8000006 characters)"));
    EXPECT_EQ(popup.itemText(2), QStringLiteral("Short"));
    // What a connection needs stays whole.
    editor.PopupMenuKiwiList->setCurrentIndex(1);
    EXPECT_EQ(editor.TextFieldAddress->text(), QStringLiteral("dir.example"));
    EXPECT_EQ(editor.TextFieldPort->text(), QStringLiteral("8074"));
}

// Cut, an address could name another host: such an entry is not listed, and
// the main window's Debug tab says how many the page had.
TEST_F(DirectoryLongEntryTest, AddressTooLongForAHostIsNotListed)
{
    resetSettings();
    Window1 main;
    const QByteArray longHost = QByteArray(DirectoryEntry::maxHostCharacters, 'h') + ".example.com";
    const QByteArray longestHost(DirectoryEntry::maxHostCharacters, 'a');
    putFile(FavoritesFile::applicationDataPath(), "fav" + longHost + ";8073;Fav\nfav.example;8073;Kept\n");
    server.setReceivers({{"Long", longHost + ":8073"}, {"Longest", longestHost + ":8073"},
                         {"Huge", QByteArray(3'000'000, 'h') + ":8073"}});
    WindowDxLabels &editor = openAndWait(2);
    EXPECT_EQ(editor.PopupMenuKiwiList->itemText(0), QStringLiteral("Kept"));
    EXPECT_EQ(editor.PopupMenuKiwiList->itemText(1), QStringLiteral("Longest"));
    editor.PopupMenuKiwiList->setCurrentIndex(1);
    EXPECT_EQ(editor.TextFieldAddress->text(), QString::fromLatin1(longestHost));
    EXPECT_TRUE(main.TextAreaDebug()->toPlainText().contains(KiwiListClass::refusedLine(2)))
        << main.TextAreaDebug()->toPlainText().toStdString();
    EXPECT_EQ(KiwiListClass::refusedLine(2),
              QStringLiteral("Receiver directory: 2 entries not listed, their address longer than 253 characters"));
}

// The favourites file keeps what it holds: only the pop-up shows it cut.
TEST_F(DirectoryLongEntryTest, FavouritesFileKeepsItsLongEntries)
{
    const QByteArray bytes = "fav.example;8073;" + QByteArray(100000, 'n') + "\n"
        + QByteArray(DirectoryEntry::maxHostCharacters + 1, 'h') + ";8073;Far\n";
    putFile(FavoritesFile::applicationDataPath(), bytes);
    WindowDxLabels &editor = openAndWait(1);
    EXPECT_LE(editor.PopupMenuKiwiList->itemText(0).size(), longestRow);
    windowFavoriteKiwis().close();
    QFile file(FavoritesFile::applicationDataPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
}

} // namespace
