/*
 * Tests the favourite-receiver window that the DX label editor's Edit Favorites button opens,
 * using DirectoryFixture and its helpers. Each test writes a favourites file at the
 * application-data path, presses the button, reads or edits the window's three-column list, closes
 * the window and checks the file's bytes. Together the tests require that a close writes only when
 * the list changed and that unreadable or unparsable content is never overwritten. They also
 * require that repeated presses reuse one window and that closing it refills the editor's receiver
 * popup.
 */
#include "DirectoryFixture.h"
#include "app/App.h"
#include "dxlabels/FavoritesFile.h"
#include "dxlabels/KiwiListClass.h"
#include "dxlabels/WindowDxLabels.h"
#include "dxlabels/WindowFavoriteKiwis.h"
#include "mainwindow/ListBox.h"
#include "mainwindow/Window1.h"
#include "support/FakeDirectoryServer.h"
#include "support/MainWindowOfTheTest.h"
#include "support/HangBound.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    // A file that is missing or cannot be opened reads as "<missing>", so a comparison with the
    // expected bytes fails visibly instead of matching an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QList<WindowFavoriteKiwis *> openFavouriteWindows()
{
    QList<WindowFavoriteKiwis *> windows;
    // Only visible top-level windows count, so a favourites window that is closed but not yet
    // deleted is not found again.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *window = qobject_cast<WindowFavoriteKiwis *>(widget);
        if (window && window->isVisible())
            windows.append(window);
    }
    return windows;
}

class FavoriteKiwisWindowTest : public DirectoryFixture
{
protected:
    void SetUp() override
    {
        DirectoryFixture::SetUp();
        // Gives the editor's popup exactly one directory receiver, which the popup tests below
        // count on.
        server.setReceivers({{"Dir One", "one.example:8073"}});
    }

    // The favourites window as the editor's "Edit Favorites" button opens it.
    WindowFavoriteKiwis &pressEditFavorites()
    {
        windowDxLabels().PushButtonFavorites->click();
        const QList<WindowFavoriteKiwis *> windows = openFavouriteWindows();
        // Exactly one visible favourites window must exist after the press.
        EXPECT_EQ(windows.size(), 1);
        return *windows.at(0);
    }

    const QString path = FavoritesFile::applicationDataPath();
};

TEST_F(FavoriteKiwisWindowTest, OpensWithItsLayoutAndHeadings)
{
    WindowFavoriteKiwis &window = pressEditFavorites();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Favorite Kiwis"));
    EXPECT_EQ(window.size(), QSize(600, 400));
    ListBox &list = window.Listbox1();
    EXPECT_EQ(list.objectName(), QStringLiteral("Listbox1"));
    EXPECT_EQ(list.columnCount(), 3);
    EXPECT_EQ(list.heading(0), QStringLiteral("URL"));
    EXPECT_EQ(list.heading(1), QStringLiteral("Port"));
    EXPECT_EQ(list.heading(2), QStringLiteral("Name"));
    for (int column = 0; column < 3; ++column)
        EXPECT_EQ(list.columnType(column), ListBox::CellType::EditableText);
    EXPECT_EQ(list.rowCount(), 0);
}

TEST_F(FavoriteKiwisWindowTest, FiveLineFileGivesThreeRowsAndAChangeRewritesIt)
{
    // The five lines are a valid entry, a non-numeric port, a line of four fields, an empty line
    // and an empty port. Only the three lines with three fields become rows, and both bad ports
    // read as 0.
    const QByteArray fiveLines = "a;8073;A\nb;x;B\nc;1;2;C\n\nd;;D\n";
    putFile(path, fiveLines);
    WindowFavoriteKiwis &window = pressEditFavorites();
    EXPECT_EQ(window.Listbox1().allCellTexts(),
              (QList<QStringList>{{"a", "8073", "A"}, {"b", "0", "B"}, {"d", "0", "D"}}));
    window.close();
    // An unchanged close must leave the original bytes, including the two lines that were skipped.
    EXPECT_EQ(contents(path), fiveLines) << "closing without a change writes nothing";

    WindowFavoriteKiwis &again = pressEditFavorites();
    again.Listbox1().setCellText(2, 2, QStringLiteral("Dee"));
    again.close();
    // After an edit the whole list is rewritten from the rows, so the skipped lines disappear and
    // the ports are saved as shown, with "x" now written as 0.
    EXPECT_EQ(contents(path), QByteArray("a;8073;A\nb;0;B\nd;0;Dee\n"));
}

// Opening and closing "Edit Favorites" with the mouse, changing nothing,
// leaves each of these files byte for byte as its editor wrote it, and the
// window shows their letters as they are.
TEST_F(FavoriteKiwisWindowTest, UntouchedFilesKeepTheirBytes)
{
    // Builds UTF-16 little-endian bytes after an FF FE mark, writing the low byte of each code
    // unit first.
    const auto utf16le = [](const QString &text) {
        QByteArray bytes("\xFF\xFE");
        for (const QChar c : text) {
            bytes += static_cast<char>(c.unicode() & 0xFF);
            bytes += static_cast<char>(c.unicode() >> 8);
        }
        return bytes;
    };
    const QString munich = QString::fromUtf8("M\xC3\xBCnchen");
    struct Case
    {
        const char *what;
        QByteArray bytes;
        QList<QStringList> rows;
    };
    // The name-with-";" case reads as four fields, so its second line is not shown, yet the file
    // must still survive the close unchanged.
    const Case cases[] = {
        {"UTF-16 with its mark", utf16le("m.example;8073;" + munich + "\r\nb.example;8074;B\r\n"),
         {{"m.example", "8073", munich}, {"b.example", "8074", "B"}}},
        {"Latin-1", "m.example;8073;M\xFCnchen\n", {{"m.example", "8073", munich}}},
        {"a comment line", "# my receivers\na;8073;A\n", {{"a", "8073", "A"}}},
        {"a name holding ;", "a;8073;A\nb;8074;North; East\n", {{"a", "8073", "A"}}},
    };
    for (const Case &c : cases) {
        putFile(path, c.bytes);
        QTest::mouseClick(windowDxLabels().PushButtonFavorites, Qt::LeftButton);
        const QList<WindowFavoriteKiwis *> windows = openFavouriteWindows();
        ASSERT_EQ(windows.size(), 1) << c.what;
        EXPECT_EQ(windows.at(0)->Listbox1().allCellTexts(), c.rows) << c.what;
        windows.at(0)->close();
        // Each case reopens the window through the same button. The byte check shows that an
        // unchanged list causes no write, whatever the encoding.
        EXPECT_EQ(contents(path), c.bytes) << c.what;
    }
}

TEST_F(FavoriteKiwisWindowTest, OpeningAndClosingKeepsTheFileAsItIs)
{
    putFile(path, "z;1;Z\na;8073;A\ne;8073;\n");
    // Three open-and-close rounds with no edits must neither reorder nor rewrite the file, so it
    // keeps its line order and its empty-name line.
    for (int i = 0; i < 3; ++i)
        pressEditFavorites().close();
    EXPECT_EQ(contents(path), QByteArray("z;1;Z\na;8073;A\ne;8073;\n"));
}

// Taken as UTF-16, such a file listed nothing and the close emptied it.
TEST_F(FavoriteKiwisWindowTest, FileStartingWithFfFeKeepsItsFavourites)
{
    const QByteArray bytes = "\xFF\xFE" "a;8073;A\nb;8074;B\n";
    putFile(path, bytes);
    WindowFavoriteKiwis &window = pressEditFavorites();
    // Both rows are listed, and the second is unaffected by the mark at the start of the file.
    ASSERT_EQ(window.Listbox1().rowCount(), 2);
    EXPECT_EQ(window.Listbox1().allCellTexts().at(1), (QStringList{"b", "8074", "B"}));
    window.close();
    EXPECT_EQ(contents(path), bytes);
}

// What the window could not read it does not show, and closing it leaves the
// file as it was instead of replacing it with the (empty) list.
TEST_F(FavoriteKiwisWindowTest, FileThatCouldNotBeReadIsNeverReplaced)
{
    // The main window must exist so the "Could not read" message has a debug tab to land in.
    const MainWindowOfTheTest ownWindow; // its Debug tab says why
    const QByteArray name = QFile::encodeName(path);
    QByteArray large = "a;8073;A\n# kept by hand\n";
    // One line of maxFileBytes characters pushes the file past the reader's size limit, so it
    // counts as unreadable.
    large += QByteArray(FavoritesFile::maxFileBytes, 'z') + '\n';
    // Runs once with a named pipe in the file's place and once with the oversized file.
    for (const bool pipe : {true, false}) {
        QFile::remove(path);
        if (pipe)
            ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
        else
            putFile(path, large);
        window1().TextAreaDebug()->clear();
        WindowFavoriteKiwis &window = pressEditFavorites();
        EXPECT_EQ(window.Listbox1().rowCount(), 0) << pipe;
        // Adding a row changes the list, so this close would normally write. Here the pipe or the
        // large file must still be as it was afterwards.
        window.Listbox1().chooseContextualMenuItem(1);
        window.close();
        struct stat info {};
        ASSERT_EQ(::stat(name.constData(), &info), 0);
        if (pipe)
            EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe was replaced";
        else
            EXPECT_EQ(contents(path), large);
        EXPECT_TRUE(window1().TextAreaDebug()->toPlainText().contains("Could not read " + path)) << pipe;
    }
}

// Menu item 1 adds a default row at the end, and item 2 deletes the selected row. Item 2 is
// offered only while a row is selected.
TEST_F(FavoriteKiwisWindowTest, ContextualMenuAddsAndDeletesTheSelectedRow)
{
    putFile(path, "a;1;A\nb;2;B\nc;3;C\n");
    WindowFavoriteKiwis &window = pressEditFavorites();
    ListBox &list = window.Listbox1();
    list.setSelectedRow(-1);
    EXPECT_EQ(list.contextualMenuItems(5, 5), QList<int>{1});
    list.chooseContextualMenuItem(1);
    EXPECT_EQ(list.rowCount(), 4);
    // Adding a row leaves the selection as it was, which here is none.
    EXPECT_EQ(list.selectedRow(), -1);
    EXPECT_EQ(list.allCellTexts().last(), (QStringList{"Kiwi URL", "8073", "Kiwi Name"}));

    list.setSelectedRow(2);
    // The click lies on the first row; the selected third row is deleted.
    EXPECT_EQ(list.contextualMenuItems(5, 5), (QList<int>{1, 2}));
    list.chooseContextualMenuItem(2);
    // Deleting row 2 removes "c", leaving the added default row last.
    EXPECT_EQ(list.allCellTexts(),
              (QList<QStringList>{{"a", "1", "A"}, {"b", "2", "B"}, {"Kiwi URL", "8073", "Kiwi Name"}}));
    window.close();
    EXPECT_EQ(contents(path), QByteArray("a;1;A\nb;2;B\nKiwi URL;8073;Kiwi Name\n"));
}

TEST_F(FavoriteKiwisWindowTest, EditedCellsAreSavedUnaltered)
{
    putFile(path, "a;1;A\n");
    WindowFavoriteKiwis &window = pressEditFavorites();
    // Cells are saved verbatim: the ";" in the name and the space and letter in the port are
    // neither escaped nor checked, so the saved line has four fields.
    window.Listbox1().setCellText(0, 2, QStringLiteral("semi;colon"));
    window.Listbox1().setCellText(0, 1, QStringLiteral(" 8073x"));
    window.close();
    EXPECT_EQ(contents(path), QByteArray("a; 8073x;semi;colon\n"));
    // The favourite with ";" in its name is gone at the next opening.
    EXPECT_EQ(pressEditFavorites().Listbox1().rowCount(), 0);
}

TEST_F(FavoriteKiwisWindowTest, ClosingAnUnchangedEmptyListCreatesNoFile)
{
    pressEditFavorites().close();
    // When no file existed and the empty list is unchanged, closing must not create the file.
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(FavoriteKiwisWindowTest, SecondPressShowsTheSameWindowWithItsUnsavedEdits)
{
    WindowFavoriteKiwis &first = pressEditFavorites();
    // The added row is unsaved, so the second press must show the same window object with that row
    // still in it.
    first.Listbox1().chooseContextualMenuItem(1);
    WindowFavoriteKiwis &second = pressEditFavorites();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.Listbox1().rowCount(), 1);
}

TEST_F(FavoriteKiwisWindowTest, ClosingRefillsTheEditorPopupWithTheSavedFavourites)
{
    WindowDxLabels &editor = windowDxLabels();
    // Waits for the directory download to fill the popup with its one receiver before editing.
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor.PopupMenuKiwiList->count() == 1; }, hangBoundMs));
    WindowFavoriteKiwis &window = pressEditFavorites();
    window.Listbox1().chooseContextualMenuItem(1);
    window.Listbox1().setCellText(0, 0, QStringLiteral("fav.example"));
    window.close();
    // After the close the popup holds the saved favourite ahead of the directory receiver, and the
    // address field shows the favourite's URL.
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor.PopupMenuKiwiList->count() == 2; }, hangBoundMs));
    EXPECT_EQ(editor.PopupMenuKiwiList->itemText(0), QStringLiteral("Kiwi Name"));
    EXPECT_EQ(editor.TextFieldAddress->text(), QStringLiteral("fav.example"));
}

TEST_F(FavoriteKiwisWindowTest, ClosingAfterTheEditorClosedOpensANewEditor)
{
    WindowFavoriteKiwis &window = pressEditFavorites();
    existingWindowDxLabels()->close();
    // The closed editor is gone only once its deferred delete is processed; until then
    // existingWindowDxLabels would still find it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(existingWindowDxLabels(), nullptr);
    // Closing the favourites window when no editor is left must create a new editor, whose popup
    // then fills from the directory.
    window.close();
    WindowDxLabels *editor = existingWindowDxLabels();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->PopupMenuKiwiList->count() == 1; }, hangBoundMs));
}

} // namespace
