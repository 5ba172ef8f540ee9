/*
 * Drives the DX label editor's receiver pop-up against the fake directory server. Favourites files
 * written by the test come first, then the directory's receivers, and choosing a row fills the
 * address and port fields and the app's marker preferences. Parameterised cases cover which
 * favourites file is used and an empty directory. Other tests step through rows with the keys,
 * open a 400-row pop-up by a click while counting the rows its model is asked for, show the error
 * box when the download cannot connect, and check that a replaced or late download neither repeats
 * favourites nor opens a window.
 */
#include "DirectoryFixture.h"
#include "app/App.h"
#include "dxlabels/FavoritesFile.h"
#include "dxlabels/KiwiListClass.h"
#include "dxlabels/WindowDxLabels.h"
#include "mainwindow/Window1.h"
#include "platform/TextUtil.h"
#include "support/FakeDirectoryServer.h"
#include "support/HangBound.h"
#include "support/MixedScriptNames.h"
#include "support/PopupClick.h"
#include "support/ReadRowsModel.h"
#include "support/RoundTrip.h"
#include "support/SettingsReset.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Collects the pop-up's row texts in order so whole lists can be compared.
QStringList popupRows(const QComboBox &popup)
{
    QStringList rows;
    for (int i = 0; i < popup.count(); ++i)
        rows.append(popup.itemText(i));
    return rows;
}

QList<QMessageBox *> errorBoxes()
{
    return DirectoryFixture::visibleBoxes(QStringLiteral("KiwiListErrorBox"));
}

const QList<FakeDirectoryServer::Receiver> twoListed = {{"Dir One", "one.example:8073"}, {"Dir Two", "10.1.2.3:8074/"}};

class DirectoryPopupTest : public DirectoryFixture
{
protected:
    // The base SetUp runs first, so the server address is already set before the receivers are
    // given; a test may still replace them before opening the editor.
    void SetUp() override
    {
        DirectoryFixture::SetUp();
        server.setReceivers(twoListed);
    }

    // Returns null when no editor window exists, unlike windowDxLabels, which the tests use to
    // open one.
    static WindowDxLabels *openEditor() { return existingWindowDxLabels(); }
};

TEST_F(DirectoryPopupTest, ChoosingAReceiverFillsAddressAndPort)
{
    putFile(FavoritesFile::applicationDataPath(), "a.example;8073;A\n");
    WindowDxLabels &editor = openAndWait(3);
    // Row 2 is the second directory entry, after the one favourite and Dir One.
    editor.PopupMenuKiwiList->setCurrentIndex(2);
    EXPECT_EQ(editor.TextFieldAddress->text(), QStringLiteral("10.1.2.3"));
    EXPECT_EQ(editor.TextFieldPort->text(), QStringLiteral("8074"));
    EXPECT_EQ(app().prefsAddressMarkers, QStringLiteral("10.1.2.3"));
    EXPECT_EQ(app().prefsPortMarkers, QStringLiteral("8074"));
}

// Which favourites file is read, what the directory lists, and what the
// pop-up then offers and fills in first.
struct PopupCase
{
    const char *name;
    QByteArray applicationDataFavourites;
    // When this is empty, no file is written beside the program, so only the application-data file
    // is read.
    QByteArray programFolderFavourites; // none when empty
    QList<FakeDirectoryServer::Receiver> directory;
    // The HTTP status the server answers with; status 500 with no receivers leaves only the
    // favourites in the pop-up.
    int directoryStatus;
    QStringList rows;
    const char *address;
    const char *port;
};

void PrintTo(const PopupCase &c, std::ostream *out)
{
    *out << c.name;
}

class DirectoryPopupOrder : public DirectoryPopupTest, public ::testing::WithParamInterface<PopupCase>
{
};

TEST_P(DirectoryPopupOrder, ListsFavouritesFirstThenTheDirectoryAndChoosesTheFirst)
{
    const PopupCase &c = GetParam();
    // Receivers and status are set before any file or window, so the first request already sees
    // them.
    server.setReceivers(c.directory, c.directoryStatus);
    putFile(FavoritesFile::applicationDataPath(), c.applicationDataFavourites);
    // In the FileBesideTheProgramFirst case, the rows from this file replace those from the
    // application-data file, so A is not listed.
    if (!c.programFolderFavourites.isEmpty())
        putFile(FavoritesFile::programFolderPath(), c.programFolderFavourites);
    WindowDxLabels &editor = openAndWait(c.rows.size());
    EXPECT_EQ(popupRows(*editor.PopupMenuKiwiList), c.rows);
    // The first row is chosen as the pop-up fills, so its address and port are already in the
    // fields and in the preferences.
    EXPECT_EQ(editor.PopupMenuKiwiList->currentIndex(), 0);
    EXPECT_EQ(editor.TextFieldAddress->text(), QString::fromLatin1(c.address));
    EXPECT_EQ(editor.TextFieldPort->text(), QString::fromLatin1(c.port));
    EXPECT_EQ(app().prefsAddressMarkers, QString::fromLatin1(c.address));
    EXPECT_EQ(app().prefsPortMarkers, QString::fromLatin1(c.port));
    ASSERT_FALSE(server.requests().isEmpty());
    // The first request the server saw asks for /public/, the directory page's path.
    EXPECT_EQ(server.requests().at(0).target, QByteArray("/public/"));
}

INSTANTIATE_TEST_SUITE_P(
    FavouritesAndDirectory, DirectoryPopupOrder,
    ::testing::Values(
        PopupCase{"FavouritesThenDirectory", "a.example;8073;A\nb.example;8074;B\n", {}, twoListed, 200,
                  {"A", "B", "Dir One", "Dir Two"}, "a.example", "8073"},
        PopupCase{"FileBesideTheProgramFirst", "a.example;8073;A\n", "p.example;9000;P\n", twoListed,
                  200, {"P", "Dir One", "Dir Two"}, "p.example", "9000"},
        PopupCase{"EmptyDirectory", "a.example;8073;A\nb.example;8074;B\n", {}, {}, 500,
                  {"A", "B"}, "a.example", "8073"}),
    [](const ::testing::TestParamInfo<PopupCase> &info) { return std::string(info.param.name); });

// Every favourite of three fields and every directory link with a port is
// listed, its port read as a number (0 without one); connecting to a port
// out of reach is the connection's affair.
TEST_F(DirectoryPopupTest, EntriesAreListedWhateverTheirPort)
{
    server.setReceivers({{"Dir Zero", "zero.example:abc"}, {"Dir Big", "big.example:70000"}});
    // Only lines of three fields are listed: "c;1;2;C" has four fields and the empty line has
    // none, so A, B, D and E stay, and the port "x" and the empty port both read as 0.
    putFile(FavoritesFile::applicationDataPath(), "a.example;8073;A\nb;x;B\nc;1;2;C\n\nd;;D\ne;0;E\n");
    WindowDxLabels &editor = openAndWait(6);
    EXPECT_EQ(popupRows(*editor.PopupMenuKiwiList), (QStringList{"A", "B", "D", "E", "Dir Zero", "Dir Big"}));

    // The user steps through the pop-up with the arrow keys.
    const struct {
        const char *address;
        const char *port;
    } rows[] = {{"b", "0"}, {"d", "0"}, {"e", "0"}, {"zero.example", "0"}, {"big.example", "70000"}};
    // Each Down press moves one row on from A, which was chosen as the pop-up filled, so the first
    // press lands on B.
    editor.PopupMenuKiwiList->setFocus();
    for (const auto &row : rows) {
        QTest::keyClick(editor.PopupMenuKiwiList, Qt::Key_Down);
        EXPECT_EQ(editor.TextFieldAddress->text(), QString::fromLatin1(row.address));
        EXPECT_EQ(editor.TextFieldPort->text(), QString::fromLatin1(row.port)) << row.address;
    }
    // The last row chosen stays in the preferences as typed, 70000, with no range check.
    EXPECT_EQ(app().prefsPortMarkers, QStringLiteral("70000"));
}

// A directory of hundreds of long mixed-script names: each is listed cut;
// a click opens the pop-up on the chosen receiver, asking only for the rows
// it shows, and the keys choose another.
TEST_F(DirectoryPopupTest, LongMixedScriptDirectoryOpensOnAClickAndTheKeysChoose)
{
    constexpr int count = 400;
    // 400 rows are more than the pop-up shows at once, so the model's read count shows whether the
    // whole list is walked.
    server.setReceivers(MixedScriptNames::directory<FakeDirectoryServer::Receiver>(count));
    WindowDxLabels &editor = windowDxLabels();
    QComboBox &popup = *editor.PopupMenuKiwiList;
    // Before the page arrives: the directory fills this model.
    auto *model = new ReadRowsModel(&popup);
    popup.setModel(model);
    EVENTUALLY_EQ(popup.count(), count);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor, hangBoundMs));
    const int last = count - 1;
    EXPECT_EQ(popup.itemText(last), TextUtil::shortened(MixedScriptNames::name(last)));
    // Each name is 1030 characters long, so it is cut to shownCharacters plus the mark "... (1030
    // characters)"; the mark's length is taken from that literal minus its terminating nul.
    EXPECT_EQ(popup.itemText(last).size(), TextUtil::shownCharacters + qsizetype(sizeof("... (1030 characters)") - 1));
    // Reading more than twice the visible rows counts as reading rows the pop-up does not show.
    const auto shownRowsAtMost = std::size_t(2 * popup.maxVisibleItems());

    // Clears the reads counted while the pop-up filled, so only those caused by the click are
    // measured.
    model->forgetReadRows();
    ASSERT_TRUE(openByClick(popup));
    EXPECT_LE(model->readRows(), shownRowsAtMost) << "of " << count;
    // The list that drops down must not be widened to fit its longest item.
    EXPECT_LE(popup.view()->window()->width(), popup.width()) << "widened to its items";
    EXPECT_EQ(popup.view()->currentIndex().row(), 0);
    QTest::keyClick(popup.view(), Qt::Key_End);
    QTest::keyClick(popup.view(), Qt::Key_Return);
    EVENTUALLY_TRUE(!popup.view()->isVisible());
    EXPECT_EQ(popup.currentIndex(), last);
    EXPECT_EQ(editor.TextFieldAddress->text(), QStringLiteral("192.0.2.%1").arg(1 + last % 250));
    EXPECT_EQ(editor.TextFieldPort->text(), QString::number(8073 + last));

    // Opened again, it shows the chosen receiver.
    model->forgetReadRows();
    ASSERT_TRUE(openByClick(popup));
    EXPECT_LE(model->readRows(), shownRowsAtMost) << "of " << count;
    const QAbstractItemView &list = *popup.view();
    EXPECT_EQ(list.currentIndex().row(), last);
    EXPECT_TRUE(rowIsShown(list, list.currentIndex()));
    EXPECT_TRUE(closeByEscape(popup));
}

TEST_F(DirectoryPopupTest, FailedDownloadShowsTheMessageAndKeepsTheFields)
{
    // Listening and then closing gives a local port with nothing behind it, so the download cannot
    // connect.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    KiwiListClass::setDirectoryUrlForTesting(
        QStringLiteral("http://127.0.0.1:%1/public/").arg(closed.serverPort()));
    closed.close();
    // Preferences set before the editor opens show that a failed download leaves the fields as
    // they were.
    app().prefsAddressMarkers = QStringLiteral("kept.example");
    app().prefsPortMarkers = QStringLiteral("8075");
    putFile(FavoritesFile::applicationDataPath(), "a.example;8073;A\n");

    WindowDxLabels &editor = windowDxLabels();
    EXPECT_TRUE(QTest::qWaitFor([&] { return errorBoxes().size() == 1; }, hangBoundMs));
    EXPECT_TRUE(errorBoxes().at(0)->text().startsWith(
        QStringLiteral("Could not download KiwiSDR list, error ")));
    // The failed download lists nothing at all, not even the favourite A.
    EXPECT_EQ(editor.PopupMenuKiwiList->count(), 0);
    EXPECT_EQ(editor.TextFieldAddress->text(), QStringLiteral("kept.example"));
    EXPECT_EQ(editor.TextFieldPort->text(), QStringLiteral("8075"));
}

TEST_F(DirectoryPopupTest, ChoosingWhileANewerDownloadIsUnderWayChangesNothing)
{
    WindowDxLabels &editor = openAndWait(2);
    // Starts a newer download while the pop-up still holds the previous rows; choosing row 1 (Dir
    // Two) then leaves the fields at row 0's address and port.
    editor.GetKiwiList();
    editor.PopupMenuKiwiList->setCurrentIndex(1);
    EXPECT_EQ(editor.TextFieldAddress->text(), QStringLiteral("one.example"));
    EXPECT_EQ(editor.TextFieldPort->text(), QStringLiteral("8073"));
}

TEST_F(DirectoryPopupTest, ReplacedDownloadIsDroppedSoFavouritesStandOnce)
{
    putFile(FavoritesFile::applicationDataPath(), "a.example;8073;A\n");
    WindowDxLabels &editor = windowDxLabels();
    // A second download replaces the first before its page arrives.
    editor.GetKiwiList();
    // Only the latest list object is watched; the replaced one is never waited for.
    QPointer<KiwiListClass> latest = app().theKiwiList;
    QSignalSpy received(latest.data(), &KiwiListClass::listReceived);
    ASSERT_TRUE(received.wait(hangBoundMs));
    // The replaced download's page, had it been read, would be in by now.
    ASSERT_TRUE(roundTrip(server.port()));
    // A appears once: the rows come from the latest download only.
    EXPECT_EQ(popupRows(*editor.PopupMenuKiwiList), (QStringList{"A", "Dir One", "Dir Two"}));
}

TEST_F(DirectoryPopupTest, PageArrivingWithNoEditorOpenOpensNoWindow)
{
    putFile(FavoritesFile::applicationDataPath(), "a.example;8073;A\n");
    windowDxLabels();
    QPointer<KiwiListClass> list = app().theKiwiList;
    ASSERT_TRUE(list);
    QSignalSpy received(list.data(), &KiwiListClass::listReceived);
    // Closed before the page arrives; running deferred deletes destroys the editor rather than
    // just hiding it while the download goes on.
    openEditor()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(received.wait(hangBoundMs));
    // Lets any handler queued by the received list run before checking that no editor came back.
    QCoreApplication::processEvents();
    EXPECT_EQ(openEditor(), nullptr);
    EXPECT_EQ(list->count(), 2); // parsed, but neither delivered nor merged
}

} // namespace
