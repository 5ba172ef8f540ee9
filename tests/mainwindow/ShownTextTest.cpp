// Outside text far longer than any real one, met the way a user meets it:
// every kind of list hands its view a cell's start and how long it was,
// while what the list holds, saves, copies, applies and sends back stays
// whole; pop-ups, titles and charts show the same start.
#include "dxlabels/DirectoryFixture.h"

#include "app/App.h"
#include "app/MainMenuBar.h"
#include "dxlabels/DxLabelRows.h"
#include "mainwindow/ListBox.h"
#include "mainwindow/Window1.h"
#include "polling/AlarmClass.h"
#include "polling/ConnectionLog.h"
#include "rankings/SnrGraphWindow.h"
#include "support/FakeDxReceiver.h"
#include "support/FakeRankingServer.h"
#include "support/FakeReceiver.h"
#include "support/HangBound.h"
#include "support/SettingsReset.h"
#include "support/TestRunAddresses.h"
#include "usage/BarGraphClass.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr qsizetype megabyte = 1024 * 1024;
// A value for a cell the test opens for editing: past the 32,767 characters
// a line edit takes unless told otherwise. The editor lays out all of it, as
// the user asked, which for a megabyte takes seconds.
constexpr qsizetype editedLength = 40'000;

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

// Texts of a megabyte compared without printing them: the lengths and where
// they first differ.
::testing::AssertionResult sameText(const QString &actual, const QString &expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return ::testing::AssertionFailure() << actual.size() << " characters where " << expected.size()
                                         << " were expected; from character " << at << ": \""
                                         << actual.mid(at, 60).toStdString() << "\" instead of \""
                                         << expected.mid(at, 60).toStdString() << '"';
}

// A cell of one of the lists, and the value it must hold.
struct Cell
{
    ListBox *list = nullptr;
    int row = 0;
    int column = 0;
    QString held;
};

class LongText;

struct ListKind
{
    const char *name;
    // Brings the long value into the list the way the user meets it.
    std::function<Cell(LongText &)> arrive;
    // What leaves the list (a copy, a file, a receiver's label) is whole.
    std::function<void(LongText &, const Cell &)> leavesWhole;
};

void PrintTo(const ListKind &kind, std::ostream *os)
{
    *os << kind.name;
}

class LongText : public DirectoryFixture
{
public:
    void SetUp() override
    {
        DirectoryFixture::SetUp();
        removeFiles();
        Window1::setRankingListUrlForTesting(rankings.url());
        ASSERT_TRUE(sink.listen(QHostAddress::LocalHost, 0));
    }

    void TearDown() override
    {
        delete main.data();
        Window1::setRankingListUrlForTesting(TestRunAddresses::rankingListUrl);
        removeFiles();
        DirectoryFixture::TearDown();
    }

    // A long address from the settings. Polling it reaches the test's own
    // listener, which never answers: the rest is a fragment.
    QString longAddress(qsizetype length = megabyte) const
    {
        return QStringLiteral("127.0.0.1:%1/").arg(sink.serverPort()) + QString(length, u'a') + QLatin1Char('#');
    }

    // The program's main window, which the receivers' replies reach.
    Window1 &openMain()
    {
        main = &window1();
        main->resize(900, 700);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main.data(), hangBoundMs));
        return *main;
    }

    void showPage(int page)
    {
        const QSignalBlocker blocker(main->TabPanelMain());
        main->TabPanelMain()->setCurrentIndex(page);
    }

    void copyAllText(int page)
    {
        showPage(page);
        QGuiApplication::clipboard()->clear();
        mainMenuBar().dispatch(QStringLiteral("EditCopyAllText"), main.data());
    }

    QPointer<Window1> main;
    QTcpServer sink;
    FakeReceiver kiwi;
    FakeRankingServer rankings;
    FakeDxReceiver dxReceiver;

private:
    static void removeFiles()
    {
        QFile::remove(ConnectionLog::logFilePath(0));
        QFile::remove(ConnectionLog::recordFilePath(0));
    }
};

class LongCell : public LongText, public ::testing::WithParamInterface<ListKind>
{
};

// The start of the value, TextUtil::shownCharacters of it, and the mark.
QString shownStart(const QString &held)
{
    return held.left(1024) + QStringLiteral("... (%1 characters)").arg(held.size());
}

// Opens the cell's editor with a double-click, as the user does.
QLineEdit *openEditor(const Cell &cell)
{
    const QModelIndex index = cell.list->model()->index(cell.row, cell.column);
    cell.list->scrollTo(index);
    const QPoint at = cell.list->visualRect(index).center();
    QTest::mouseClick(cell.list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(cell.list->viewport(), Qt::LeftButton, {}, at);
    // An editor closed before is on its way out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QLineEdit *editor : cell.list->viewport()->findChildren<QLineEdit *>()) {
        if (editor->isVisible())
            return editor;
    }
    return nullptr;
}

// Return commits the editor's text and closes it, once the events are handled.
void closeWithReturn(QLineEdit *editor)
{
    const QPointer<QLineEdit> open(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(eventually([&] { return !open || !open->isVisible(); }));
}

TEST_P(LongCell, IsDrawnCutAndKeptWhole)
{
    const Cell cell = GetParam().arrive(*this);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(cell.list, nullptr);
    ASSERT_GT(cell.held.size(), 1024);
    const QModelIndex index = cell.list->model()->index(cell.row, cell.column);
    EXPECT_TRUE(sameText(index.data(Qt::DisplayRole).toString(), shownStart(cell.held)));
    EXPECT_TRUE(sameText(cell.list->cellText(cell.row, cell.column), cell.held));
    EXPECT_TRUE(sameText(index.data(Qt::EditRole).toString(), cell.held));

    // A cell the user chooses to edit holds the whole value, and leaves it
    // so when the editor closes unchanged.
    if (cell.list->columnType(cell.column) == ListBox::CellType::EditableText) {
        QLineEdit *editor = openEditor(cell);
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(sameText(editor->text(), cell.held));
        closeWithReturn(editor);
        EXPECT_TRUE(sameText(cell.list->cellText(cell.row, cell.column), cell.held));
    }
    if (GetParam().leavesWhole)
        GetParam().leavesWhole(*this, cell);
}

const ListKind listKinds[] = {
    {"Main",
     // The receiver's row names its address from the settings.
     [](LongText &test) {
         setReceivers({test.longAddress()}, {QStringLiteral("8073")});
         Window1 &window = test.openMain();
         window.Timer1_Action();
         return Cell{window.ListboxMain(), 0, 0, test.longAddress() + QStringLiteral(": 8073 Waiting for first reply")};
     },
     [](LongText &test, const Cell &cell) {
         test.copyAllText(Window1::MainPage);
         EXPECT_TRUE(clipboardText().startsWith(cell.held + QLatin1Char('\n')));
     }},
    {"Logs",
     // A channel's log line holds its user's texts, each as long as the
     // receiver's texts are kept.
     [](LongText &test) {
         EXPECT_TRUE(test.kiwi.start());
         FakeReceiver::User user;
         user.name = QString(1100, u'n');
         user.location = QString(1100, u'l');
         user.address = QStringLiteral("10.1.2.3");
         user.hz = 7040000;
         test.kiwi.connectUser(0, user);
         setReceivers({test.kiwi.address()}, {QString::number(test.kiwi.port())});
         app().doSave = {true};
         Window1 &window = test.openMain();
         window.InitSetup();
         ListBox *list = window.ListboxLogs(0);
         EXPECT_TRUE(eventually([&] { return list->rowCount() > 0; }));
         QString held = QString::fromUtf8(contents(ConnectionLog::logFilePath(0)));
         held.chop(1); // the file's line end
         return Cell{list, 0, 0, held};
     },
     [](LongText &test, const Cell &cell) {
         test.copyAllText(Window1::LogsPage);
         EXPECT_TRUE(sameText(clipboardText(), cell.held + QLatin1Char('\n')));
     }},
    {"Setup",
     [](LongText &test) {
         setReceivers({test.longAddress(editedLength)}, {QStringLiteral("8073")});
         Window1 &window = test.openMain();
         window.InitSetup();
         test.showPage(Window1::SetupPage);
         return Cell{window.ListboxSetup(), 0, 0, test.longAddress(editedLength)};
     },
     [](LongText &test, const Cell &cell) {
         app().url = {QString()};
         QTest::mouseClick(test.main->PushButtonUpdateSetup(), Qt::LeftButton);
         EXPECT_TRUE(sameText(app().url.value(0), cell.held)) << "the row applied";
     }},
    {"Alarms",
     [](LongText &test) {
         const QString range = QStringLiteral("7000-7300 ") + QString(editedLength, u'r');
         app().alarms = {AlarmClass{range, true, {}}};
         Window1 &window = test.openMain();
         test.showPage(Window1::AlarmsPage);
         return Cell{window.ListboxAlarms(), 0, 1, range};
     },
     [](LongText &test, const Cell &cell) {
         app().alarms.clear();
         QTest::mouseClick(test.main->PushButtonUpdateAlarms(), Qt::LeftButton);
         ASSERT_EQ(app().alarms.size(), 1);
         EXPECT_TRUE(sameText(app().alarms.at(0).range, cell.held)) << "the row applied";
     }},
    {"Usage",
     // The longest user name a record of the program holds: the receiver's
     // text kept to its start and mark.
     [](LongText &test) {
         const QString name = QString(1024, u'n') + QStringLiteral("... (1100 characters)");
         setReceivers({QStringLiteral("127.0.0.1")}, {QString::number(test.sink.serverPort())});
         const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
         DirectoryFixture::putFile(ConnectionLog::recordFilePath(0),
                                   "0\t7040\tusb\t" + name.toUtf8() + "\tSomewhere\t10.1.2.3\t\t"
                                       + QByteArray::number(start.toSecsSinceEpoch()) + '\t'
                                       + QByteArray::number(start.toSecsSinceEpoch() + 60) + "\t\n");
         Window1 &window = test.openMain();
         test.showPage(Window1::UsagePage);
         window.PopupMenuUsageBy()->setCurrentIndex(1);
         window.PopupMenuUsageKiwis()->setCurrentIndex(1);
         QTest::mouseClick(window.PushButtonGenerateUsage(), Qt::LeftButton);
         EXPECT_EQ(window.ListboxUsage()->rowCount(), 1);
         return Cell{window.ListboxUsage(), 0, 0, name};
     },
     nullptr},
    {"Rankings",
     [](LongText &test) {
         const QString name = QStringLiteral("Start ") + QString(megabyte, u'n');
         test.rankings.setEntries({{"1", name, "http://kiwi.example:8073", "30"}});
         Window1 &window = test.openMain();
         test.showPage(Window1::MainPage);
         window.TabPanelMain()->setCurrentIndex(Window1::RankingsPage);
         ListBox *list = window.ListboxRankings();
         EXPECT_TRUE(eventually([&] { return list->rowCount() == 1 && list->cellText(0, 0) == "1"; }));
         return Cell{list, 0, 2, name};
     },
     [](LongText &test, const Cell &cell) {
         test.copyAllText(Window1::RankingsPage);
         EXPECT_TRUE(sameText(clipboardText(), "1\t30 dB\t" + cell.held + "\thttp://kiwi.example:8073\n"));
     }},
    {"Favourites",
     [](LongText &) {
         const QString name = QStringLiteral("Start ") + QString(editedLength, u'f');
         DirectoryFixture::putFile(FavoritesFile::applicationDataPath(), "fav.example;8073;" + name.toUtf8() + "\n");
         QTest::mouseClick(windowDxLabels().PushButtonFavorites, Qt::LeftButton);
         WindowFavoriteKiwis &favourites = windowFavoriteKiwis();
         EXPECT_TRUE(QTest::qWaitForWindowExposed(&favourites, hangBoundMs));
         return Cell{&favourites.Listbox1(), 0, 2, name};
     },
     // The user changes the port; the file keeps the name whole.
     [](LongText &, const Cell &cell) {
         QLineEdit *editor = openEditor(Cell{cell.list, 0, 1, {}});
         ASSERT_NE(editor, nullptr);
         editor->selectAll();
         QTest::keyClicks(editor, QStringLiteral("8074"));
         closeWithReturn(editor);
         windowFavoriteKiwis().close();
         EXPECT_TRUE(sameText(QString::fromUtf8(contents(FavoritesFile::applicationDataPath())),
                              "fav.example;8074;" + cell.held + "\n"));
     }},
    {"DxLabels",
     // The longest name a listed label may have.
     [](LongText &test) {
         const QString name = QString(DxLabelRows::maxTextCharacters, u'x');
         EXPECT_TRUE(test.dxReceiver.listen());
         test.dxReceiver.store.add(7050, name, 3);
         App &settings = app();
         settings.prefsAddressMarkers = test.dxReceiver.receiver.address();
         settings.prefsPortMarkers = QString::number(test.dxReceiver.port());
         settings.prefsMarkerRangeLow = 0;
         settings.prefsMarkerRangeHigh = 30000;
         WindowDxLabels &editor = windowDxLabels();
         editor.PushButtonConnect->click();
         EXPECT_TRUE(eventually([&] { return editor.ListboxMarkers->rowCount() == 1; }));
         return Cell{editor.ListboxMarkers, 0, DxLabelRows::Name, name};
     },
     // The user picks the label and saves it unchanged: the receiver keeps
     // its whole name.
     [](LongText &test, const Cell &cell) {
         WindowDxLabels &editor = windowDxLabels();
         QTest::mouseClick(editor.ListboxMarkers->viewport(), Qt::LeftButton, {},
                           editor.ListboxMarkers->visualRect(editor.ListboxMarkers->model()->index(0, 0)).center());
         EXPECT_TRUE(sameText(editor.TextFieldName->text(), cell.held));
         test.dxReceiver.store.labels.first().markerText.clear();
         editor.PushButtonModify->click();
         EXPECT_TRUE(eventually([&] { return test.dxReceiver.store.labels.first().markerText == cell.held; }));
     }},
};

INSTANTIATE_TEST_SUITE_P(ListKinds, LongCell, ::testing::ValuesIn(listKinds),
                         [](const ::testing::TestParamInfo<ListKind> &info) { return std::string(info.param.name); });

// A receiver's address from the settings names it in the receiver pop-ups,
// on its chart and in its SNR graph window's title: each shows the start.
TEST_F(LongText, LongAddressReachesPopUpsChartsAndTitlesCut)
{
    const QString address = longAddress();
    setReceivers({address}, {QStringLiteral("8073")});
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-600);
    putFile(ConnectionLog::recordFilePath(0), "0\t7040\tusb\tname\tSomewhere\t10.1.2.3\t\t"
                                                  + QByteArray::number(start.toSecsSinceEpoch()) + '\t'
                                                  + QByteArray::number(start.toSecsSinceEpoch() + 60) + "\t\n");
    Window1 &window = openMain();
    window.InitSetup();

    EXPECT_TRUE(sameText(window.PopupMenuLogsKiwiSelect()->itemText(0), shownStart(address + QStringLiteral(" : 8073"))));
    QComboBox *snr = window.PopupMenuSNRsKiwiSelect();
    EXPECT_TRUE(sameText(snr->itemText(0), shownStart(address + QStringLiteral(":8073"))));
    EXPECT_TRUE(sameText(snr->currentData().toString(), address + QStringLiteral(":8073")))
        << "the request goes to the whole address";
    EXPECT_TRUE(sameText(window.PopupMenuUsageKiwis()->itemText(1), shownStart(address)));

    window.TabPanelMain()->setCurrentIndex(Window1::GraphsPage);
    EXPECT_TRUE(sameText(window.BarGraphClass1(0)->accessibleName(), shownStart(address)));

    auto *graph = new SnrGraphWindow(&window);
    graph->init(address);
    EXPECT_TRUE(sameText(graph->windowTitle(), shownStart(address)));
    delete graph;
}

} // namespace
