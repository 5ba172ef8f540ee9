/*
 * Drives the DX label editor end to end against a fake receiver on the loopback interface. Each
 * test sets the connection preferences, builds a WindowDxLabels, clicks its buttons or has the
 * fake send frames, then checks statuses, event-log rows, sent commands and the label table.
 * WindowDxLabelsTest collects every statusChanged text in order and waits on that list, and
 * commands() drops the keepalive so the user's commands compare exactly. Derived fixtures add a
 * stalled name server or a pending-disconnect check, and BufferSampler records buffer peaks while
 * a flood runs. WindowSettingsTest and the menu test cover the stored preferences and the single
 * shared editor.
 */
#include "EndDirectoryDownload.h"

#include "app/App.h"
#include "app/MainMenuBar.h"
#include "dxlabels/DxLabelRows.h"
#include "dxlabels/WebsocketRing.h"
#include "dxlabels/WindowDxLabels.h"
#include "mainwindow/BoundedTextArea.h"
#include "mainwindow/ListBox.h"
#include "platform/ConnectionRace.h"
#include "support/BlackHoleListener.h"
#include "support/FakeDxReceiver.h"
#include "support/OpenTcpSockets.h"
#include "support/SettingsReset.h"
#include "support/SocketFlood.h"
#include "support/StalledNameServer.h"
#include "support/HangBound.h"
#include "support/WebsocketTestFrames.h"

#include <QAccessible>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

namespace {

using Column = DxLabelRows::Column;

// The most that the editor's connection held at any turn of the event loop.
class BufferSampler
{
public:
    // Samples on every loop turn from construction until destruction. The lambda holds a reference
    // to the window, so the window must outlive the sampler.
    explicit BufferSampler(WindowDxLabels &window)
    {
        // An interval of zero fires on each pass of the event loop, so a peak that lasts one turn
        // is still recorded.
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this, &window] {
            mostAvailable = std::max(mostAvailable, window.TCPSocketAudio->bytesAvailable());
            mostUnsent = std::max(mostUnsent, window.TCPSocketAudio->bytesToWrite());
            // The ring exists only while a websocket object does; until then mostRing stays zero.
            if (window.audioWebsocket)
                mostRing = std::max(mostRing, window.audioWebsocket->bufferedMemory());
        });
        timer.start();
    }

    // Peaks only grow; tests compare them with the code's bounds after a flood ends.
    qint64 mostAvailable = 0;
    qint64 mostUnsent = 0;
    qint64 mostRing = 0;

private:
    // Owned by value, so destroying the sampler stops the sampling.
    QTimer timer;
};

// Every test gets fresh settings, a listening fake receiver holding two labels, and a new editor
// built from preferences that point at that fake.
struct WindowDxLabelsTest : ::testing::Test {
    CleanSettings settings;
    FakeDxReceiver receiver;
    QPointer<WindowDxLabels> window;
    QStringList statuses;

    // Preferences are set before the window is built because the window fills its fields from them
    // when constructed. The two labels get ids 100 and 101. Flags 2 show as USB and Active, and 3
    // + 16 as LSB and Watch: the value modulo 16 picks the mode, and each 16 steps the type.
    void SetUp() override
    {
        // If the fake cannot listen, the test stops here rather than timing out later.
        ASSERT_TRUE(receiver.listen());
        App &a = app();
        a.prefsAddressMarkers = "127.0.0.1";
        a.prefsPortMarkers = QString::number(receiver.port());
        a.prefsUserNameMarkers = "tester";
        a.prefsAdminMarkers = false;
        a.prefsMarkerRangeLow = 0;
        a.prefsMarkerRangeHigh = 30000;
        receiver.store.add(14074, "FT8", 2).markerNotes = "digital";
        receiver.store.add(7050.5, "Net Control", 3 + 16);
        // A QPointer holds the window, so if a test closes and destroys it, TearDown deletes a
        // null pointer and does nothing.
        window = new WindowDxLabels;
        // Every status is kept in arrival order, repeats included; the waits below search this
        // list.
        QObject::connect(window, &WindowDxLabels::statusChanged, [this](const QString &s) { statuses << s; });
    }

    void TearDown() override
    {
        // The window goes first, then endDirectoryDownload runs, the same order the settings
        // fixture and the menu test keep.
        delete window;
        endDirectoryDownload();
    }

    // The event log's first column, top to bottom.
    QStringList logRows() const
    {
        QStringList rows;
        for (int i = 0; i < window->Listbox1->rowCount(); ++i)
            rows << window->Listbox1->cellText(i, 0);
        return rows;
    }

    // Empty when the fake has no current connection, so tests that never connect can still call
    // it.
    QStringList allCommands() const { return receiver.current() ? receiver.current()->commands : QStringList(); }

    // What the user's actions sent: the keepalive goes every second from the
    // connection on, so on a busy machine it may come anywhere among them.
    QStringList commands() const
    {
        // The fake's record of every command the client sent, in order.
        QStringList sent = allCommands();
        sent.removeAll(QStringLiteral("SET keepalive"));
        return sent;
    }

    // Also matches a status that came before the call. It gives up after hangBoundMs and returns
    // false.
    bool waitForStatus(const QString &status)
    {
        return QTest::qWaitFor([&] { return statuses.contains(status); }, hangBoundMs);
    }

    // Waits for the list to be rebuilt by a label message after now.
    bool waitForLabels(qsizetype count)
    {
        // For example, a count of 2 waits for "2 labels loaded".
        const QString status = QString::number(count) + " labels loaded";
        // Without this removal, a second load of the same count would match the old status at
        // once. The row-count check then confirms the table agrees.
        statuses.removeAll(status);
        return waitForStatus(status) && window->ListboxMarkers->rowCount() == count;
    }

    void connectAndLoad()
    {
        // The expected count is the number of labels in the fake's store.
        window->PushButtonConnect->click();
        ASSERT_TRUE(waitForLabels(receiver.store.labels.size())) << statuses.join(" | ").toStdString();
    }

    // Compares the Gid cell with the decimal id. Returns -1 when no row has it, which tests use to
    // show a deletion.
    int rowOfGid(qint64 gid) const
    {
        for (int i = 0; i < window->ListboxMarkers->rowCount(); ++i) {
            if (window->ListboxMarkers->cellText(i, Column::Gid) == QString::number(gid))
                return i;
        }
        return -1;
    }

    // Validation boxes are children of the window. Tests delete each box they find, so the next
    // count sees only new ones.
    QList<QMessageBox *> messageBoxes() const { return window->findChildren<QMessageBox *>(); }
};

// A full connect: HTTP upgrade, authorisation, audio setup, identity, location and a marker
// request, ending with the table built from the store.
TEST_F(WindowDxLabelsTest, ConnectLoadsTheLabelsWithLogRowsAndStatusesInOrder)
{
    connectAndLoad();
    // The status shows the host and port as the fake listens.
    const QString hostPort = "127.0.0.1:" + QString::number(receiver.port());
    // Only the first five statuses are compared.
    EXPECT_EQ(statuses.mid(0, 5), QStringList({"Connecting to " + hostPort, "Connected",
                                               "Switched to WebSocket protocol", "Connected to " + hostPort,
                                               "2 labels loaded"}));
    const QStringList log = logRows();
    // Eight rows: "Connected", the connect time stamp, and the six steps of the handshake.
    ASSERT_EQ(log.size(), 8) << log.join(" | ").toStdString();
    EXPECT_EQ(log[0], "Connected");
    // Row 1 holds the connect time in seconds since the epoch; two seconds of slack covers a slow
    // machine.
    EXPECT_LE(std::abs(log[1].toLongLong() - QDateTime::currentSecsSinceEpoch()), 2) << "the time stamp";
    EXPECT_EQ(log.mid(2), QStringList({"SendRequest ", "SendSetAuthorization", "got audio_init=", "SendSetAudioOK ",
                                       "SendSetIdentity tester", "SendSetGeoLocation Local"}));

    // The same stamp forms the upgrade path, and exactly one request was made.
    EXPECT_EQ(receiver.requestPaths, QList<QByteArray>({"/kiwi/" + log[1].toLatin1() + "/SND"}));
    // The eleven commands after the upgrade, with the keepalive removed. The last asks for markers
    // from 0 to 30000, the preference range.
    EXPECT_EQ(commands().mid(0, 11),
              QStringList({"SET auth t=kiwi p=#", "SET AR OK in=12000 out=44100", "SET genattn=0", "SET gen=0 mix=-1",
                           "SET squelch=0 param=0", "SET compression=0",
                           "SET mod=AMN low_cut=-2000 high_cut=2000 freq=1280",
                           "SET agc=1 hang=0 thresh=-120 slope=6 decay=500 manGain=50", "SET ident_user=tester",
                           "SET geoloc=Local", "SET MARKER min=0 max=30000 zoom=14 width=2000000000"}));
    // A websocket client must mask every frame it sends; the fake counts any frame that was
    // unmasked.
    EXPECT_EQ(receiver.current()->unmaskedFrames, 0);

    // Label 100 is checked cell by cell across every column.
    const int row = rowOfGid(100);
    ASSERT_GE(row, 0);
    QStringList cells;
    for (int c = 0; c < DxLabelRows::columnCount; ++c)
        cells << window->ListboxMarkers->cellText(row, c);
    EXPECT_EQ(cells, QStringList({"100", "14074", "USB", "FT8", "0", "0", "0", "Active", "1700000100", "0", "digital",
                                  ""}));
    EXPECT_EQ(window->ListboxMarkers->cellText(rowOfGid(101), Column::Type), "Watch");
    // TextArea1 shows the HTTP reply and TextArea2 the parsed messages.
    EXPECT_TRUE(window->TextArea1->toPlainText().contains("101 Switching Protocols"));
    EXPECT_TRUE(window->TextArea2->toPlainText().contains("ParseMessage:  audio_init=0 audio_rate=12000\n"));
    // lowCut and hiCut take the low_cut and high_cut of the SET mod command.
    EXPECT_EQ(window->lowCut, -2000);
    EXPECT_EQ(window->hiCut, 2000);
}

// One label is added, then changed, then two are deleted, and each reply rebuilds the table.
TEST_F(WindowDxLabelsTest, AddModifyAndDeleteChangeTheReceiversLabels)
{
    connectAndLoad();

    window->TextFieldGID->setText("999");
    window->TextFieldFreq->setText("9400.0");
    window->TextFieldName->setText("Radio; Ten");
    window->TextFieldLow->setText("-2500");
    window->TextFieldHigh->setText("2500");
    // An empty offset goes out as o=0.
    window->TextFieldOffset->setText("");
    window->TextFieldNotes->setText("B2 sked & more");
    // Mode index 2 (USB) and type index 1 (Watch) give m = 2 + 1 * 16 = 18.
    window->PopupMenuMode->setCurrentIndex(2);
    window->PopupMenuType->setCurrentIndex(1);
    window->PushButtonAdd->click();
    ASSERT_TRUE(waitForLabels(3));
    // g=-1 asks for a new label, and f=9400 drops the ".0". The texts are percent-encoded: ';' as
    // %3B, a blank as %20 and '&' as %26.
    EXPECT_EQ(commands().filter("SET DX_UPD").last(),
              "SET DX_UPD g=-1 f=9400 lo=-2500 hi=2500 o=0 m=18 i=Radio%3B%20Tenx n=B2%20sked%20%26%20morex p=x");
    // The store hands out the next id after 100 and 101.
    const FakeKiwiLabelStore::Label *added = receiver.store.find(102);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->freq, 9400);
    EXPECT_EQ(added->markerText, "Radio; Ten");
    EXPECT_EQ(added->markerNotes, "B2 sked & more");
    EXPECT_EQ(added->flags, 18);
    EXPECT_EQ(added->low_cut, -2500);

    // Choosing the new row fills the fields from it; Modify sends them back.
    window->ListboxMarkers->setSelectedRow(rowOfGid(102));
    // Selecting the row filled the fields and pop-ups synchronously, so no wait comes between.
    EXPECT_EQ(window->TextFieldGID->text(), "102");
    EXPECT_EQ(window->TextFieldName->text(), "Radio; Ten");
    EXPECT_EQ(window->PopupMenuMode->currentText(), "USB");
    EXPECT_EQ(window->PopupMenuType->currentText(), "Watch");
    window->TextFieldName->setText("Radio Eleven");
    window->TextFieldFreq->setText("9410.5");
    // Type index 4 is Special; with mode 2 the flags become 2 + 4 * 16 = 66.
    window->PopupMenuType->setCurrentIndex(4);
    window->PushButtonModify->click();
    ASSERT_TRUE(waitForLabels(3));
    added = receiver.store.find(102);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->markerText, "Radio Eleven");
    EXPECT_EQ(added->freq, 9410.5);
    EXPECT_EQ(added->flags, 2 + 4 * 16);
    EXPECT_EQ(window->ListboxMarkers->cellText(rowOfGid(102), Column::Name), "Radio Eleven");
    EXPECT_EQ(window->ListboxMarkers->cellText(rowOfGid(102), Column::Type), "Special");

    window->TextFieldGID->setText("100");
    window->PushButtonDelete->click();
    // The fields are emptied at the click, before the receiver answers.
    EXPECT_TRUE(window->TextFieldGID->text().isEmpty());
    EXPECT_TRUE(window->TextFieldName->text().isEmpty());
    EXPECT_TRUE(window->TextFieldNotes->text().isEmpty());
    ASSERT_TRUE(waitForLabels(2));
    EXPECT_EQ(receiver.store.find(100), nullptr);
    EXPECT_EQ(rowOfGid(100), -1);
    // A deletion is sent as the id with f=-1.
    EXPECT_EQ(commands().filter("SET DX_UPD").last(), "SET DX_UPD g=100 f=-1");

    // Everything sent so far; the final check looks only at what comes after it.
    const QStringList sent = commands();
    // The id field is now empty, so this Delete has no id.
    window->PushButtonDelete->click();
    // A later deletion goes over the same connection: anything the first
    // click sent would have come before it.
    window->TextFieldGID->setText("101");
    // This deletion must be the only new DX_UPD command.
    window->PushButtonDelete->click();
    ASSERT_TRUE(waitForLabels(1));
    EXPECT_EQ(commands().mid(sent.size()).filter("SET DX_UPD"), QStringList{"SET DX_UPD g=101 f=-1"})
        << "the emptied id sends nothing";
}

// A name far longer than the short fields shows the whole text survives encoding, the frame and
// the receiver's reply.
TEST_F(WindowDxLabelsTest, LongLabelReachesTheReceiverWhole)
{
    connectAndLoad();
    // Sixty copies of é followed by plain text.
    const QString name = QString(60, QChar(0xE9)) + " long name";
    window->TextFieldFreq->setText("3500");
    window->TextFieldName->setText(name);
    window->PushButtonAdd->click();
    ASSERT_TRUE(waitForLabels(3));
    // More than 125 characters, the most a websocket frame's short length field can carry, so the
    // frame needs the extended length form.
    EXPECT_GT(commands().filter("SET DX_UPD").last().size(), 125);
    ASSERT_NE(receiver.store.find(102), nullptr);
    EXPECT_EQ(receiver.store.find(102)->markerText, name);
    EXPECT_EQ(window->ListboxMarkers->cellText(rowOfGid(102), Column::Name), name);
}

// Validation happens on the click and stops before any status or socket work.
TEST_F(WindowDxLabelsTest, ConnectRefusesShortAddressesAndBadPorts)
{
    const struct {
        const char *address;
        const char *port;
        const char *message;
    } cases[] = {
        {"abcd", "8073", "Please enter a valid URL for the KiwiSDR you wish to connect to"},
        {"abcde", "0", "Please enter a valid port number for the KiwiSDR you wish to connect to"},
        {"abcde", "port", "Please enter a valid port number for the KiwiSDR you wish to connect to"},
    };
    // Each click shows its box synchronously, so it can be counted at once.
    for (const auto &c : cases) {
        window->TextFieldAddress->setText(c.address);
        window->TextFieldPort->setText(c.port);
        window->PushButtonConnect->click();
        const auto boxes = messageBoxes();
        ASSERT_EQ(boxes.size(), 1) << c.address << " " << c.port;
        EXPECT_EQ(boxes[0]->text(), c.message);
        // Deleting the box keeps the count at one for the next case.
        delete boxes[0];
    }
    // No refused attempt emitted a status or created the websocket.
    EXPECT_TRUE(statuses.isEmpty());
    EXPECT_EQ(window->audioWebsocket, nullptr);

    window->TextFieldAddress->setText("127.0.0.1");
    // A port with a fraction is accepted; thePort keeps the whole part, here the fake's port.
    window->TextFieldPort->setText(QString::number(receiver.port()) + ".75");
    connectAndLoad();
    EXPECT_EQ(window->thePort, receiver.port());
}

// A receiver whose name the name server has not answered: Disconnect gives
// the connection up and the late answer connects nothing; a name that is
// answered connects like an address, and an unknown one is the socket's
// "host not found".
TEST_F(WindowDxLabelsTest, ConnectionWaitsForItsNameAndDisconnectGivesItUp)
{
    // The stalled server answers or holds names by pattern until release().
    StalledNameServer names;
    // Lookups let go by earlier tests answer by then and are counted no more.
    EVENTUALLY_EQ(HostLookup::lookupsInProgress(), 0);
    // This name's lookup hangs.
    window->TextFieldAddress->setText("hang-1.test");
    window->PushButtonConnect->click();
    EVENTUALLY_EQ(names.hanging(), 1);
    // Disconnect is pressed while the lookup is still waiting.
    window->PushButtonDisconnect->click();
    // Releasing lets the held lookup answer late; the count dropping to zero shows that answer was
    // taken in.
    names.release();
    EVENTUALLY_EQ(HostLookup::lookupsInProgress(), 0);

    // Cleared so the "Disconnected" waited for below comes from the next attempt.
    statuses.clear();
    window->TextFieldAddress->setText("unknown-1.test");
    window->PushButtonConnect->click();
    ASSERT_TRUE(waitForStatus("Disconnected"));
    // The error code appears in the log row as its integer value.
    EXPECT_TRUE(logRows().contains("Audio Socket Error " + QString::number(int(QAbstractSocket::HostNotFoundError))));

    window->TextFieldAddress->setText("good.test");
    connectAndLoad();
    // One connection in all: the late answer for hang-1.test opened none.
    EXPECT_EQ(receiver.connectionCount(), 1);
}

// Connects given up while their names hang (a resolver that tries each name
// server for minutes) leave the next Connect free: a name that is answered
// connects at once, and Connect to a name still looked up waits for that
// lookup rather than starting another.
struct HangingNamesTest : WindowDxLabelsTest {
    // Built before SetUp runs, so every lookup in these tests goes through it.
    StalledNameServer names;

    void SetUp() override
    {
        WindowDxLabelsTest::SetUp();
        // Lookups let go by earlier tests answer by then and are counted no more.
        EVENTUALLY_EQ(HostLookup::lookupsInProgress(), 0);
    }

    void TearDown() override
    {
        // Held lookups are released first so they finish before the window is destroyed.
        names.release();
        EVENTUALLY_EQ(HostLookup::lookupsInProgress(), 0);
        WindowDxLabelsTest::TearDown();
    }

    // As the user does it: the address typed over the last, then Connect.
    void connectTo(const QString &name)
    {
        // Selecting all first makes the typed keys replace the old address.
        window->TextFieldAddress->selectAll();
        QTest::keyClicks(window->TextFieldAddress, name);
        QTest::mouseClick(window->PushButtonConnect, Qt::LeftButton);
    }
};

TEST_F(HangingNamesTest, AnsweredNameConnectsAfterGivenUpOnes)
{
    // Five Connects, each given up when the next starts.
    for (int i = 1; i <= 5; ++i)
        connectTo(QStringLiteral("hang-%1.test").arg(i));
    // A Connect to a name whose lookup is already running.
    connectTo(QStringLiteral("hang-5.test"));
    EVENTUALLY_EQ(names.hanging(), 5);
    // The repeat joined the running lookup instead of asking the name server again.
    EXPECT_EQ(names.lookups(QStringLiteral("hang-5.test")), 1);

    statuses.clear();
    // With five lookups still hanging, an answered name connects at once.
    connectTo(QStringLiteral("good.test"));
    ASSERT_TRUE(waitForLabels(receiver.store.labels.size())) << statuses.join(" | ").toStdString();
    EXPECT_TRUE(statuses.contains("Connected to good.test:" + QString::number(receiver.port())));
    // Only this connection reached the fake.
    EXPECT_EQ(receiver.connectionCount(), 1);
}

// Only when the program's lookups in progress are at their bound is a Connect
// refused, and the event log says why; once they end, the name connects.
TEST_F(HangingNamesTest, RefusedLookupSaysWhyInTheEventLog)
{
    // Fills the lookups in progress up to the program's bound.
    for (int i = 0; i < HostLookup::maxLookupsInProgress; ++i)
        connectTo(QStringLiteral("hang-%1.test").arg(i));
    EXPECT_EQ(HostLookup::lookupsInProgress(), HostLookup::maxLookupsInProgress);

    statuses.clear();
    connectTo(QStringLiteral("good.test"));
    // The refused Connect leaves the status at Disconnected at once.
    EXPECT_EQ(window->LabelStatus->text(), "Disconnected");
    // The reason is the only log row; nothing else was tried.
    EXPECT_EQ(logRows(), QStringList({"Too many name lookups are still in progress to look up good.test"}));
    // The refused name never reached the name server.
    EXPECT_EQ(names.lookups(QStringLiteral("good.test")), 0);

    // Once the held lookups end, the same name connects normally.
    names.release();
    EVENTUALLY_EQ(HostLookup::lookupsInProgress(), 0);
    connectTo(QStringLiteral("good.test"));
    ASSERT_TRUE(waitForLabels(receiver.store.labels.size())) << statuses.join(" | ").toStdString();
    EXPECT_EQ(receiver.connectionCount(), 1);
}

// A name whose first address never answers (a dual-stack host with a broken
// IPv6 path): the second, tried beside it, serves, and the window's one
// socket carries the connection on from its connected event.
TEST_F(WindowDxLabelsTest, ANameWhoseFirstAddressNeverAnswersConnectsThroughTheNext)
{
    // The hole accepts connections and never answers.
    BlackHoleListener hole;
    ASSERT_TRUE(hole.isReady());
    StalledNameServer names;
    // Two addresses of the name, each standing for a port on 127.0.0.1.
    const QHostAddress silent(QStringLiteral("127.0.0.2"));
    // Both are on loopback so that routes can map them to different local ports.
    const QHostAddress serving(QStringLiteral("127.0.0.3"));
    names.answer("dual.test", {silent, serving});
    // The silent address leads to the hole and the serving one to the fake.
    ConnectionRace::setRoutesForTesting({{silent, hole.port()}, {serving, receiver.port()}});
    // The guard clears the routes even when an assertion returns early.
    const auto noRoutes = qScopeGuard([] { ConnectionRace::setRoutesForTesting({}); });
    window->TextFieldAddress->setText("dual.test");
    QTest::mouseClick(window->PushButtonConnect, Qt::LeftButton);
    ASSERT_TRUE(waitForStatus("Switched to WebSocket protocol")) << statuses.join(" | ").toStdString();
    const QString hostPort = "dual.test:" + QString::number(receiver.port());
    EXPECT_EQ(statuses.mid(0, 3),
              QStringList({"Connecting to " + hostPort, "Connected", "Switched to WebSocket protocol"}));
    // Two attempts ran, yet the connected handler ran once.
    EXPECT_EQ(logRows().count("Connected"), 1) << "the connected handler ran once";
    EXPECT_TRUE(logRows().contains("SendRequest "));
    EXPECT_EQ(window->TCPSocketAudio->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(receiver.connectionCount(), 1);
    // openTcpSocketsTo also counts the hole's own accepted sockets, so equality means the client's
    // attempt to the silent address is closed.
    EXPECT_EQ(openTcpSocketsTo(hole.port()), hole.ownConnections()) << "the silent address's attempt is closed";
}

// Disconnect before the connection is made ends it as a failed connection
// ends, and nothing that comes later goes on with it.
struct PendingDisconnectTest : WindowDxLabelsTest {
    // Presses Disconnect and expects exactly the status and log row that a failed connection
    // gives.
    void expectEndedAsAFailedConnection()
    {
        // The log row carries the abandoned-connection error code as an integer.
        const QString abandoned = "Audio Socket Error "
            + QString::number(int(WindowDxLabels::abandonedConnectionError));
        statuses.clear();
        QTest::mouseClick(window->PushButtonDisconnect, Qt::LeftButton);
        // Exactly one status follows the click, with nothing queued before or after it.
        EXPECT_EQ(statuses, QStringList({"Disconnected"}));
        EXPECT_EQ(window->LabelStatus->text(), "Disconnected");
        // The only log row is the error; the attempt logged nothing else.
        EXPECT_EQ(logRows(), QStringList({abandoned}));
    }
};

TEST_F(PendingDisconnectTest, WhileTheNameIsLookedUp)
{
    StalledNameServer names;
    // Lookups let go by earlier tests answer by then and are counted no more.
    EVENTUALLY_EQ(HostLookup::lookupsInProgress(), 0);
    window->TextFieldAddress->setText("hang-2.test");
    // The lookup hangs, so the window is still waiting for an address.
    QTest::mouseClick(window->PushButtonConnect, Qt::LeftButton);
    EVENTUALLY_EQ(names.hanging(), 1);
    expectEndedAsAFailedConnection();

    // The late answer (the receiver's address) connects nothing.
    names.release();
    // The held lookup has answered and been handled.
    EVENTUALLY_EQ(HostLookup::lookupsInProgress(), 0);
    // No socket is open to the receiver: the late answer connected nothing.
    EXPECT_EQ(openTcpSocketsTo(receiver.port()), 0);
    EXPECT_EQ(window->TCPSocketAudio->state(), QAbstractSocket::UnconnectedState);
    EXPECT_EQ(window->LabelStatus->text(), "Disconnected");
}

TEST_F(PendingDisconnectTest, WhileTheAddressIsConnecting)
{
    // The hole takes connections and never answers, so the attempt stays pending.
    BlackHoleListener hole;
    ASSERT_TRUE(hole.isReady());
    window->TextFieldPort->setText(QString::number(hole.port()));
    QTest::mouseClick(window->PushButtonConnect, Qt::LeftButton);
    // Waits until the client's attempt shows beyond the hole's own sockets.
    EVENTUALLY_TRUE(openTcpSocketsTo(hole.port()) > hole.ownConnections());
    expectEndedAsAFailedConnection();
    EXPECT_EQ(openTcpSocketsTo(hole.port()), hole.ownConnections()) << "the attempt is closed";
}

TEST_F(WindowDxLabelsTest, TooBusyDisconnects)
{
    // The fake answers the connection with a too-busy message.
    receiver.options.tooBusy = true;
    window->PushButtonConnect->click();
    ASSERT_TRUE(waitForStatus("Too many users on Kiwi, disconnecting"));
    // Not connected here, though the socket may still be closing.
    EXPECT_NE(window->TCPSocketAudio->state(), QAbstractSocket::ConnectedState);
    // The audio setup never began.
    EXPECT_FALSE(logRows().contains("got audio_init="));
}

TEST_F(WindowDxLabelsTest, TooBusyAfterALabelRequestStillDeliversTheRequest)
{
    connectAndLoad();
    // Counts the marker requests among the commands sent.
    const auto markerRequests = [&] { return commands().filter("SET MARKER ").size(); };
    const qsizetype before = markerRequests();
    // "Get Labels" is pressed first, then the connection is dropped.
    receiver.current()->sendMessage("MSG too_busy=4 request_dx_update");
    ASSERT_TRUE(waitForStatus("Too many users on Kiwi, disconnecting"));
    // The marker request was written before the disconnect and still arrives.
    EXPECT_TRUE(QTest::qWaitFor([&] { return markerRequests() == before + 1; }, hangBoundMs))
        << "the request written before the disconnection reaches the receiver";
    // Only then does the socket reach the unconnected state.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window->TCPSocketAudio->state() == QAbstractSocket::UnconnectedState; }, hangBoundMs));
}

TEST_F(WindowDxLabelsTest, DisconnectFromAReceiverThatStopsReadingEndsAfterALimit)
{
    connectAndLoad();
    // The fake stops reading, so the client's outgoing data piles up.
    receiver.current()->stopReading();
    // Only "too busy" may end this connection: on a slow machine a keepalive
    // would meet the unsent-data bound first and end it another way.
    window->audioWebsocket->keepaliveTimer()->stop();
    // More than the system buffers of both ends hold while nobody reads.
    window->TCPSocketAudio->write(QByteArray(24 * 1024 * 1024, 'k'));
    // Sent after the large write, so the disconnect must happen with data still unsent.
    receiver.current()->sendMessage("MSG too_busy=4");
    ASSERT_TRUE(waitForStatus("Too many users on Kiwi, disconnecting"));
    // The disconnect finishes despite the unsent data instead of waiting for it to drain.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window->TCPSocketAudio->state() == QAbstractSocket::UnconnectedState; }, hangBoundMs));
    // A new connection works as before.
    statuses.clear();
    // The same window connects and loads again.
    connectAndLoad();
}

TEST_F(WindowDxLabelsTest, RefusedUpgradeSendsNoAuthorisation)
{
    // The fake answers the upgrade with 404 Not Found.
    receiver.options.acceptUpgrade = false;
    window->PushButtonConnect->click();
    // The reply is shown and judged in one step: what follows needs no wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->TextArea1->toPlainText().contains("404 Not Found"); }, hangBoundMs));
    // The status stays at the TCP "Connected"; the refused upgrade adds no websocket status.
    EXPECT_EQ(window->LabelStatus->text(), "Connected");
    EXPECT_FALSE(logRows().contains("SendSetAuthorization"));
    // Neither authorisation nor any other command was sent.
    EXPECT_TRUE(commands().isEmpty());
}

TEST_F(WindowDxLabelsTest, AdminBoxAsksForAdministratorRights)
{
    // Checking the box stores the preference at once.
    window->CheckBoxAdmin->setChecked(true);
    EXPECT_TRUE(app().prefsAdminMarkers);
    connectAndLoad();
    // The first command asks for administrator authorisation.
    EXPECT_EQ(commands().first(), "SET auth t=admin p=#");
}

TEST_F(WindowDxLabelsTest, MalformedFramesLeaveTheEditorRunning)
{
    // Three frame headers the editor must refuse. Each one ends the connection, and a new
    // connection must still load.
    const QByteArray cases[] = {
        QByteArray("\x82\x7F\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 10),
        QByteArray("\x82\x7F\x80\x00\x00\x00\x00\x00\x00\x00", 10),
        QByteArray("\x82\x7F\x00\x00\x00\x00\x00\x10\x00\x00", 10),
    };
    for (const QByteArray &frame : cases) {
        statuses.clear();
        connectAndLoad();
        // Trailing bytes follow, so the header is not the last thing read.
        receiver.current()->sendRaw(frame + "trailing bytes");
        // The status may go on after "Disconnected" with a reason.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->LabelStatus->text().startsWith("Disconnected"); }, hangBoundMs));
        EXPECT_NE(window->TCPSocketAudio->state(), QAbstractSocket::ConnectedState);
    }
    // A header cut short and then the connection closed: the socket's error.
    statuses.clear();
    connectAndLoad();
    // A three-byte header, cut short.
    receiver.current()->sendRaw(QByteArray("\x82\x7E\x01", 3));
    // Waits until the three bytes are buffered, so the close is seen with half a header in hand.
    EVENTUALLY_EQ(window->audioWebsocket->BytesInInputBuffer(), 3); // the cut header is read first
    // The fake's side of the connection closes.
    qobject_cast<QTcpSocket *>(receiver.current()->parent())->disconnectFromHost();
    ASSERT_TRUE(waitForStatus("Disconnected"));
    // The last log row is the socket's error.
    EXPECT_TRUE(logRows().last().startsWith("Audio Socket Error "));
    statuses.clear();
    connectAndLoad();
}

TEST_F(WindowDxLabelsTest, OnlyMsgMessagesAreActedOnAndPingsAnswered)
{
    connectAndLoad();
    const QString before = window->TextArea2->toPlainText();
    // A non-text frame carrying SND text and an empty ping come first; neither rebuilds the list
    // or is shown as a message.
    receiver.current()->sendMessage("SND audio_init=1", 2);
    receiver.current()->sendMessage("", 9);
    receiver.current()->sendMessage("MSG request_dx_update");
    ASSERT_TRUE(waitForLabels(2));
    const QString added = window->TextArea2->toPlainText().mid(before.size());
    // request_dx_update is shown, followed by the label reply it caused.
    EXPECT_TRUE(added.startsWith("ParseMessage:  request_dx_update\nParseMessage: {")) << added.toStdString();
    EXPECT_FALSE(added.contains("audio_init=1"));
    // The only "got audio_init=" row comes from the connect.
    EXPECT_EQ(logRows().count("got audio_init="), 1);
    // The ping was answered with exactly one pong.
    EXPECT_TRUE(QTest::qWaitFor([&] { return receiver.current()->pongs == 1; }, hangBoundMs));
}

TEST_F(WindowDxLabelsTest, FloodingReceiverLeavesTheEventLoopTurningAndTheMessageAreaCapped)
{
    connectAndLoad();
    // The fake's socket, used to push data out at once.
    QTcpSocket *serverSide = qobject_cast<QTcpSocket *>(receiver.current()->parent());
    ASSERT_NE(serverSide, nullptr);

    // A timer in the same thread counts the turns of the event loop; each
    // large message notes the turn in which it was shown.
    int turns = 0;
    // A zero-interval timer counts turns of the loop while the messages are shown.
    QTimer turnCounter;
    turnCounter.setInterval(0);
    QObject::connect(&turnCounter, &QTimer::timeout, &turnCounter, [&] { ++turns; });
    QList<int> turnOfMessage;
    // Each message shown adds a block, and the count of turns at that moment is noted.
    QObject::connect(window->TextArea2->document(), &QTextDocument::blockCountChanged, &turnCounter,
                     [&] { turnOfMessage.append(turns); });

    constexpr int largeMessages = 24;
    // Each of the 24 messages carries 256 KiB.
    const QByteArray filler(256 * 1024, 'x');
    for (int i = 0; i < largeMessages; ++i)
        receiver.current()->sendMessage("MSG flood " + QByteArray::number(i) + ' ' + filler);
    // Pushes out as much as the system buffers take at once.
    serverSide->flush(); // as much as the system takes at once
    turnCounter.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return turnOfMessage.size() >= largeMessages; }, 60000));
    turnCounter.stop();
    // Turn numbers must strictly rise: no two messages were shown in the same turn.
    for (int i = 1; i < turnOfMessage.size(); ++i)
        EXPECT_GT(turnOfMessage[i], turnOfMessage[i - 1]) << "messages " << i - 1 << " and " << i
                                                          << " were shown without the event loop turning";
    const QString shown = window->TextArea2->toPlainText();
    EXPECT_TRUE(shown.contains("ParseMessage:  flood 23 xxx")) << "the start of a long message is shown";
    // The full filler never appears, so long lines are cut.
    EXPECT_FALSE(shown.contains(QString(filler.size(), 'x'))) << "a long message is shown shortened";

    // More lines than the area keeps: only the newest stay.
    QByteArray smallOnes;
    // 20,100 small frames, each one line.
    for (int i = 0; i < 20100; ++i)
        smallOnes += WebsocketTestFrames::serverFrame(1, "MSG line " + QByteArray::number(i));
    receiver.current()->sendRaw(smallOnes);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->TextArea2->toPlainText().endsWith("line 20099\n"); }, 60000));
    // At most 20,001 blocks, which allows for the empty block after the last newline.
    EXPECT_LE(window->TextArea2->blockCount(), 20001);
    EXPECT_FALSE(window->TextArea2->toPlainText().contains("flood")) << "the oldest lines are gone";
}

// Endless large messages: the socket takes in no more than the ring holds,
// the messages go on being read, and "Disconnect" gives the memory back.
TEST_F(WindowDxLabelsTest, MessageFloodKeepsTheBuffersBoundedAndDisconnectFreesThem)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    connectAndLoad();
    // The read buffer is capped at the editor's constant.
    EXPECT_EQ(window->TCPSocketAudio->readBufferSize(), WebsocketsClass::socketReadBufferBytes);
    // Records peaks until the test ends.
    BufferSampler sampler(*window);
    const qsizetype shownBefore = window->TextArea2->blockCount();
    // Sixteen times the ring, in messages small enough that more than a
    // hundred are read while the system's buffers fill.
    SocketFlood flood(qobject_cast<QTcpSocket *>(receiver.current()->parent()),
                WebsocketTestFrames::serverFrame(2, "MSG flood " + QByteArray(64 * 1024, 'x')));
    // The flood stops after sixteen times the ring's size.
    constexpr qint64 floodBytes = 16 * WebsocketRing::size;
    // Also stops early once the bound is broken, so a failure ends quickly.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return flood.sent() >= floodBytes || sampler.mostAvailable > WebsocketsClass::socketReadBufferBytes; },
        120000));
    // The socket never held more than its read buffer.
    EXPECT_LE(sampler.mostAvailable, WebsocketsClass::socketReadBufferBytes);
    EXPECT_LE(sampler.mostRing, WebsocketRing::size);
    // More than a hundred messages were shown during the flood.
    EXPECT_GT(window->TextArea2->blockCount(), shownBefore + 100) << "the messages are read as they come";

    // Disconnect while the flood is still arriving.
    QTest::mouseClick(window->PushButtonDisconnect, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->TCPSocketAudio->state() == QAbstractSocket::UnconnectedState; }, 30000));
    // The ring's memory goes back to zero after the disconnect.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->audioWebsocket->bufferedMemory() == 0; }, 30000));
    // The socket's buffers are emptied too.
    EXPECT_EQ(window->TCPSocketAudio->bytesAvailable(), 0);
    EXPECT_EQ(window->TCPSocketAudio->bytesToWrite(), 0);
}

// Pings from a receiver that reads nothing: the pongs pile up only to the
// bound, then the connection ends with a line in the event log. A ping
// longer than a control frame may be ends the connection at once.
TEST_F(WindowDxLabelsTest, PingFloodFromAReceiverThatNeverReadsEndsTheConnection)
{
    // The receiver reads nothing, so every pong stays unsent in the client.
    connectAndLoad();
    receiver.current()->stopReading();
    BufferSampler sampler(*window);
    // True once the log holds exactly one "does not take what is sent" row.
    const auto cutOff = [&] { return logRows().filter("does not take what is sent").size() == 1; };
    {
        // The flood lives in this block, so it stops before the checks below.
        SocketFlood flood(qobject_cast<QTcpSocket *>(receiver.current()->parent()),
                    WebsocketTestFrames::serverFrame(9, QByteArray(125, 'p')));
        // Stops when cut off, or when unsent data passes the bound by 1 MiB, which shows failure
        // without waiting two minutes.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return cutOff() || sampler.mostUnsent > WebsocketsClass::maxUnsentBytes + (1 << 20); }, 120000));
    }
    EXPECT_TRUE(cutOff());
    // Unsent data never passed the bound.
    EXPECT_LE(sampler.mostUnsent, WebsocketsClass::maxUnsentBytes);
    EXPECT_TRUE(window->LabelStatus->text().startsWith("Disconnected: ")) << window->LabelStatus->text().toStdString();
    EXPECT_EQ(window->TCPSocketAudio->state(), QAbstractSocket::UnconnectedState);
    // All buffered data is dropped when the connection ends.
    EXPECT_EQ(window->TCPSocketAudio->bytesToWrite(), 0);
    EXPECT_EQ(window->audioWebsocket->bufferedMemory(), 0);

    statuses.clear();
    connectAndLoad();
    // 126 bytes, one more than a control frame may carry.
    receiver.current()->sendMessage(QByteArray(126, 'p'), 9);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->LabelStatus->text().startsWith("Disconnected: "); }, 30000));
    EXPECT_TRUE(logRows().constLast().contains("control frame")) << logRows().constLast().toStdString();
    // No pong was sent for the oversized ping.
    EXPECT_EQ(receiver.current()->pongs, 0);
    EXPECT_EQ(window->audioWebsocket->bufferedMemory(), 0);
}

// Long messages without end: the message area keeps the newest characters.
TEST_F(WindowDxLabelsTest, MessageAreaKeepsTheNewestCharacters)
{
    connectAndLoad();
    // Each shows about 8,000 characters: a hundred more than the bound holds.
    const int count = BoundedTextArea::keptCharacters / 8000 + 100;
    QByteArray longOnes;
    for (int i = 0; i < count; ++i)
        longOnes += WebsocketTestFrames::textFrame("MSG long " + QByteArray::number(i) + ' ' + QByteArray(8000, 'y'));
    receiver.current()->sendRaw(longOnes);
    const QString last = "long " + QString::number(count - 1) + " yyy";
    // Waits until the last message appears.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->TextArea2->toPlainText().contains(last); }, 120000));
    // The document stays within the bound.
    EXPECT_LE(window->TextArea2->document()->characterCount(), BoundedTextArea::keptCharacters);
    EXPECT_FALSE(window->TextArea2->toPlainText().contains("long 0 ")) << "the oldest lines are gone";
    // The area begins with a whole line, so trimming removed lines rather than cutting one.
    EXPECT_TRUE(window->TextArea2->toPlainText().startsWith("ParseMessage: ")) << "whole lines go";
}

// A long message is cut once, by the area's own line bound, and says how
// long it was.
TEST_F(WindowDxLabelsTest, LongMessageShowsItsStartToTheLineBound)
{
    connectAndLoad();
    // The message body is 100,000 'z' characters.
    receiver.current()->sendMessage("MSG " + QByteArray(100000, 'z'));
    // The prefix "ParseMessage:  " is 15 characters and 15 + 8177 = 8192 are kept; the suffix
    // states the full line, 15 + 100000 = 100015.
    const QString expected = QStringLiteral("ParseMessage:  ") + QString(8177, u'z')
        + QStringLiteral("... (100015 characters)\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->TextArea2->toPlainText().contains(QStringLiteral("zzz")); },
                                hangBoundMs));
    const QString shown = window->TextArea2->toPlainText();
    // The cut line ends the area.
    EXPECT_TRUE(shown.endsWith(expected)) << shown.right(200).toStdString();
}

// A receiver that repeats an event without end leaves only the newest rows.
TEST_F(WindowDxLabelsTest, EventLogKeepsTheNewestRows)
{
    connectAndLoad();
    QByteArray repeats;
    // Each audio_init message logs the four rows that follow "got audio_init=" at connect, so
    // count messages add well over keptLogRows rows.
    const int count = WindowDxLabels::keptLogRows / 4 + 10;
    for (int i = 0; i < count; ++i)
        repeats += WebsocketTestFrames::textFrame("MSG audio_init=" + QByteArray::number(i));
    receiver.current()->sendRaw(repeats);
    // Each such message sets this status once.
    const QString answered = "Connected to 127.0.0.1:" + QString::number(receiver.port());
    // The count + 1 covers the status from the connect plus one per repeat.
    ASSERT_TRUE(QTest::qWaitFor([&] { return statuses.count(answered) >= count + 1; }, 120000));
    // The log holds exactly the bound, no more.
    EXPECT_EQ(window->Listbox1->rowCount(), WindowDxLabels::keptLogRows);
    // The first row from the connect is gone.
    EXPECT_NE(logRows().constFirst(), "Connected") << "the oldest rows are gone";
}

TEST_F(WindowDxLabelsTest, KeepaliveGoesOutWhileConnected)
{
    connectAndLoad();
    ASSERT_NE(window->audioWebsocket, nullptr);
    // The keepalive timer runs once connected.
    EXPECT_TRUE(window->audioWebsocket->keepaliveTimer()->isActive());
    // Runs the timer's action now instead of waiting a second.
    window->audioWebsocket->MyTimerAction();
    // Uses allCommands because commands() drops the keepalive.
    EXPECT_TRUE(QTest::qWaitFor([&] { return allCommands().contains("SET keepalive"); }, hangBoundMs));
}

TEST_F(WindowDxLabelsTest, LabelTextsWhoseBytesHoldA0AllShow)
{
    connectAndLoad();
    // Each of these texts holds the byte 0xA0 in UTF-8, sent as the receiver
    // sends it: raw in the JSON text.
    const QStringList names = {QString::fromUtf8("Радио Р"), QString::fromUtf8("à la carte"),
                               QString::fromUtf8("Šibenik"), QString::fromUtf8("短波頻率")};
    // The reply starts with an object that is not a label; the labels follow it.
    QByteArray message = R"(MSG mkr=[{"pe":4,"fe":0})";
    for (int i = 0; i < names.size(); ++i)
        message += R"(,{"g":)" + QByteArray::number(500 + i) + R"(,"f":)" + QByteArray::number(7000 + i)
            + R"(,"b":0,"i":")" + names[i].toUtf8() + R"(","n":"note )" + names[i].toUtf8() + R"("})";
    message += "]";
    receiver.current()->sendMessage(message);
    // Four labels, one per name; the first object is not counted.
    ASSERT_TRUE(waitForLabels(names.size())) << statuses.join(" | ").toStdString();
    for (int i = 0; i < names.size(); ++i) {
        const int row = rowOfGid(500 + i);
        ASSERT_GE(row, 0) << i;
        EXPECT_EQ(window->ListboxMarkers->cellText(row, Column::Name), names[i]);
        EXPECT_EQ(window->ListboxMarkers->cellText(row, Column::Notes), "note " + names[i]);
    }
    // The status counts the labels in this reply.
    EXPECT_EQ(window->LabelStatus->text(), "4 labels loaded");
}

// One raw byte that is not UTF-8 costs that character alone: read as Latin-1
// when nothing else in the message is UTF-8, else shown as U+FFFD.
TEST_F(WindowDxLabelsTest, ANonUtf8ByteInALabelKeepsEveryLabel)
{
    // Each case sends the same bad byte alongside one other name: plain ASCII in the first case,
    // UTF-8 in the second.
    const struct {
        const char *what;
        QByteArray otherName;
        QString otherShown;
        QString badShown;
        QString logRow;
    } cases[] = {
        {"Latin-1 message", "Sibenik", u"Sibenik"_qs, u"No\u00A0Name"_qs,
         u"Label message is not UTF-8: read as Latin-1"_qs},
        {"UTF-8 message", "\xC5\xA0ibenik", u"\u0160ibenik"_qs, u"No\uFFFDName"_qs,
         u"Label message holds bytes that are not UTF-8: shown as \uFFFD"_qs},
    };
    connectAndLoad();
    for (const auto &c : cases) {
        // Labels 600 and 602 are valid; label 601 holds the raw byte.
        QByteArray message = R"(MSG mkr=[{"pe":4,"fe":0})";
        message += R"(,{"g":600,"f":6000,"b":0,"i":"One"})";
        // One raw byte that is not valid UTF-8 sits between "No" and "Name".
        message += R"(,{"g":601,"f":6001,"b":0,"i":"No)" + QByteArray("\xA0") + R"(Name","n":"x"})";
        message += R"(,{"g":602,"f":6002,"b":0,"i":")" + c.otherName + R"("}])";
        receiver.current()->sendMessage(message);
        // All three labels load in every case.
        ASSERT_TRUE(waitForLabels(3)) << c.what << ": " << statuses.join(" | ").toStdString();
        EXPECT_EQ(window->LabelStatus->text(), "3 labels loaded") << c.what;
        EXPECT_EQ(window->ListboxMarkers->cellText(rowOfGid(600), Column::Name), "One") << c.what;
        EXPECT_EQ(window->ListboxMarkers->cellText(rowOfGid(601), Column::Name), c.badShown) << c.what;
        EXPECT_EQ(window->ListboxMarkers->cellText(rowOfGid(601), Column::Notes), "x") << c.what;
        EXPECT_EQ(window->ListboxMarkers->cellText(rowOfGid(602), Column::Name), c.otherShown) << c.what;
        // The log row says which way the message was read.
        EXPECT_TRUE(logRows().contains(c.logRow)) << c.what;
    }
}

TEST_F(WindowDxLabelsTest, OutsideTextIsShownAsPlainText)
{
    // The address comes back in the status; a user sees it as typed.
    const QString address = R"(<a href="http://evil.example">rx</a><b>x</b>)";
    // The address holds HTML markup and comes back in the status line.
    window->TextFieldAddress->setText(address);
    window->PushButtonConnect->click();
    const QString status = "Connecting to " + address + ":" + QString::number(receiver.port());
    // The status holds the text exactly as typed.
    ASSERT_EQ(window->LabelStatus->text(), status);
    QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(window->LabelStatus);
    ASSERT_NE(shown, nullptr);
    // The accessible name is what a screen reader speaks, so it matches the raw text.
    EXPECT_EQ(shown->text(QAccessible::Name).toStdString(), status.toStdString()) << "what a user sees";
    // The label is set to plain text, so markup is not interpreted.
    EXPECT_EQ(window->LabelStatus->textFormat(), Qt::PlainText);
}

// An address of any length from the settings: the status line shows its
// start and how long the status was. A host name that long is no host, and
// the connection fails without asking any name server.
TEST_F(WindowDxLabelsTest, LongAddressReachesTheStatusLineCut)
{
    // An address of 40,000 characters.
    const QString address = QString(40000, u'a');
    window->TextFieldAddress->setText(address);
    window->PushButtonConnect->click();
    // The field holds what a line edit takes: 32,767 characters.
    const QString status = "Connecting to " + address.left(32767) + ":" + QString::number(receiver.port());
    // The full status is emitted, with the address cut to the field's length.
    EXPECT_EQ(statuses.value(0), status);
    // Here 14 + 1010 = 1024 characters are shown before "...", and the count is the full status
    // length.
    EXPECT_EQ(window->LabelStatus->text(), QStringLiteral("Connecting to ") + QString(1010, u'a')
                                               + QStringLiteral("... (%1 characters)").arg(status.size()));
    // The connection fails without reaching the name server.
    ASSERT_TRUE(waitForStatus("Disconnected"));
}

TEST_F(WindowDxLabelsTest, FreeCommandAndRangeRequest)
{
    connectAndLoad();
    // "7000.9" is sent as 7000.
    window->TextFieldRangeLow->setText("7000.9");
    window->TextFieldRangeHigh->setText("8000");
    window->PushButtonGetMarkers->click();
    // Within 7000 to 8000 only the 7050.5 label is returned.
    ASSERT_TRUE(waitForLabels(1));
    EXPECT_EQ(commands().last(), "SET MARKER min=7000 max=8000 zoom=14 width=2000000000");
    // This button sends a fixed request covering 0 to 30000 at another zoom and width.
    window->PushButtonSendString->click();
    // Both labels come back for the wider range.
    ASSERT_TRUE(waitForLabels(2));
    EXPECT_EQ(commands().last(), "SET MARKER min=0 max=30000 zoom=0 width=500000");
}

TEST_F(WindowDxLabelsTest, WithoutAConnectionButtonsSendNothing)
{
    window->TextFieldGID->setText("5");
    window->TextFieldFreq->setText("7000");
    window->TextFieldName->setText("x");
    // Every sending button, plus Export, with no connection open.
    for (QPushButton *b : {window->PushButtonGetMarkers, window->PushButtonSendString, window->PushButtonModify,
                           window->PushButtonAdd, window->PushButtonDelete, window->PushButtonExport})
        b->click();
    // Without a connection, Delete does not clear its fields.
    EXPECT_EQ(window->TextFieldGID->text(), "5") << "Delete keeps its fields";
    // No button opened a connection.
    EXPECT_EQ(receiver.connectionCount(), 0);
    // Nothing was logged.
    EXPECT_TRUE(logRows().isEmpty());
}

TEST_F(WindowDxLabelsTest, ListSortsBySelectedColumnAndExportsInThatOrder)
{
    receiver.store.add(600, "Beacon;A", 15 + 7 * 16);
    window->show();
    // The window is exposed so the header has geometry to click on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, hangBoundMs));
    connectAndLoad();
    QHeaderView *header = window->ListboxMarkers->horizontalHeader();
    const auto clickHeading = [header](int column) {
        // Clicks the middle of the heading's section.
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    };
    // The first click sorts ascending.
    clickHeading(Column::Freq);
    EXPECT_EQ(window->ListboxMarkers->cellText(0, Column::Freq), "600");
    EXPECT_EQ(window->ListboxMarkers->cellText(1, Column::Freq), "7050.5");
    EXPECT_EQ(window->ListboxMarkers->cellText(2, Column::Freq), "14074");
    // A second click on the same heading reverses the order.
    clickHeading(Column::Freq);
    EXPECT_EQ(window->ListboxMarkers->cellText(0, Column::Freq), "14074");
    // Sorting by name puts "Beacon;A" before "FT8".
    clickHeading(Column::Name);
    EXPECT_EQ(window->ListboxMarkers->cellText(0, Column::Name), "Beacon;A");
    EXPECT_EQ(window->ListboxMarkers->cellText(1, Column::Name), "FT8");

    QTemporaryDir dir;
    const QString path = dir.filePath("labels.txt");
    // Replacing the chooser skips the file dialog.
    window->chooseExportFile = [&] { return path; };
    window->PushButtonExport->click();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Rows follow the name sort. The ';' is removed from the name so that ';' only separates
    // fields, notes come last, and label 600 got id 102.
    EXPECT_EQ(file.readAll(), QByteArray("102;600;???;BeaconA;0;0;0;???;\n"
                                         "100;14074;USB;FT8;0;0;0;Active;digital\n"
                                         "101;7050.5;LSB;Net Control;0;0;0;Watch;\n"));

    // Choosing a row whose mode has no name leaves the pop-up where it was.
    window->PopupMenuMode->setCurrentIndex(4);
    // Row 0 has mode 15, which has no name.
    window->ListboxMarkers->setSelectedRow(0);
    EXPECT_EQ(window->TextFieldName->text(), "Beacon;A");
    // The pop-up keeps index 4.
    EXPECT_EQ(window->PopupMenuMode->currentIndex(), 4);
    // Clearing the selection leaves the fields as they were.
    window->ListboxMarkers->setSelectedRow(-1);
    EXPECT_EQ(window->TextFieldName->text(), "Beacon;A");
}

// Line ends and other control characters in a label's texts come from the
// receiver; each is written as one blank, so every label stays one line.
TEST_F(WindowDxLabelsTest, ExportWritesEachLabelOnOneLine)
{
    // The ids still continue from 102, since the store handed out 100 and 101 in SetUp.
    receiver.store.labels.clear();
    // The name and notes hold CR, LF and a tab.
    receiver.store.add(5000, "Time\r\nsignal", 0).markerNotes = "line one\nline\ttwo\r";
    receiver.store.add(6000, "Plain", 0);
    connectAndLoad();
    QTemporaryDir dir;
    const QString path = dir.filePath("labels.txt");
    window->chooseExportFile = [&] { return path; };
    QTest::mouseClick(window->PushButtonExport, Qt::LeftButton);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // "\r\n" becomes two blanks, and the tab and the final CR become one blank each.
    EXPECT_EQ(file.readAll(), QByteArray("102;5000;AM;Time  signal;0;0;0;Active;line one line two \n"
                                         "103;6000;AM;Plain;0;0;0;Active;\n"));
}

TEST_F(WindowDxLabelsTest, ExportOntoAPipeIsRefusedAndLogged)
{
    connectAndLoad();
    QTemporaryDir dir;
    const QString path = dir.filePath("labels.txt");
    // A named pipe stands at the export path.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    window->chooseExportFile = [&] { return path; };
    window->PushButtonExport->click();
    ASSERT_FALSE(logRows().isEmpty());
    // The last log row reports the failure.
    EXPECT_TRUE(logRows().constLast().startsWith("Export failed: ")) << logRows().constLast().toStdString();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The path is still a pipe; the export did not replace it.
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(WindowDxLabelsTest, ClosingWhileConnectedDisconnects)
{
    connectAndLoad();
    // The fake receiver deletes its socket once the client has gone.
    QPointer<QTcpSocket> serverSide = qobject_cast<QTcpSocket *>(receiver.current()->parent());
    // A QPointer, so a deleted socket reads as null.
    ASSERT_FALSE(serverSide.isNull());
    // Closing the window ends the connection.
    window->close();
    // Either the fake has deleted its socket or that socket is no longer connected.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return serverSide.isNull() || serverSide->state() != QAbstractSocket::ConnectedState; }, hangBoundMs));
}

// Preferences only; no receiver is needed, since these tests never connect.
struct WindowSettingsTest : ::testing::Test {
    CleanSettings settings;

    // Values chosen to differ from the defaults so that restoring them can be seen.
    void SetUp() override
    {
        App &a = app();
        a.prefsAddressMarkers = "kiwi.example";
        a.prefsPortMarkers = "8074";
        a.prefsUserNameMarkers = "me";
        a.prefsAdminMarkers = true;
        a.prefsMarkerRangeLow = -5;
        a.prefsMarkerRangeHigh = 25000;
    }
    void TearDown() override { endDirectoryDownload(); }
};

TEST_F(WindowSettingsTest, OpenRestoresTheFieldsAndTables)
{
    // A stack window, destroyed at the end of each test.
    WindowDxLabels window;
    EXPECT_EQ(window.TextFieldAddress->text(), "kiwi.example");
    EXPECT_EQ(window.TextFieldPort->text(), "8074");
    EXPECT_EQ(window.TextFieldIdentity->text(), "me");
    EXPECT_TRUE(window.CheckBoxAdmin->isChecked());
    EXPECT_EQ(window.TextFieldRangeLow->text(), "-5");
    EXPECT_EQ(window.TextFieldRangeHigh->text(), "25000");
    // 15 modes and 7 types, matched by the pop-ups.
    EXPECT_EQ(window.modes.size(), 15);
    EXPECT_EQ(window.types.size(), 7);
    EXPECT_EQ(window.PopupMenuMode->count(), 15);
    EXPECT_EQ(window.PopupMenuType->count(), 7);
    EXPECT_EQ(window.PopupMenuMode->currentText(), "AM");
    EXPECT_EQ(window.PopupMenuType->currentText(), "Active");
    // The line end is CR LF.
    EXPECT_EQ(window.LFCR, "\r\n");
    EXPECT_EQ(window.LabelStatus->text(), "Untitled");
    EXPECT_EQ(window.windowTitle(), "DX Labels");
    EXPECT_EQ(window.ListboxMarkers->heading(Column::Offset), "offset");
    EXPECT_TRUE(window.TextArea3->isHidden());
    // The child widgets are found by these object names.
    for (const char *name : {"TextFieldAddress", "PushButtonConnect", "TCPSocketAudio", "ListboxMarkers", "Listbox1",
                             "TextArea3", "PopupMenuKiwiList", "PushButtonFavorites", "Label10"})
        EXPECT_NE(window.findChild<QObject *>(name), nullptr) << name;
}

TEST_F(WindowSettingsTest, EveryChangeIsStoredAtOnce)
{
    WindowDxLabels window;
    App &a = app();
    // An http URL with a path is split into host and port at once.
    window.TextFieldAddress->setText("http://rx.example:8073/index.html");
    EXPECT_EQ(window.TextFieldAddress->text(), "rx.example");
    EXPECT_EQ(window.TextFieldPort->text(), "8073");
    EXPECT_EQ(a.prefsAddressMarkers, "rx.example");
    EXPECT_EQ(a.prefsPortMarkers, "8073");

    // An https URL stays whole in the field and in the preference, and the port keeps 8073 from
    // before.
    window.TextFieldAddress->setText("https://rx.example:8073");
    EXPECT_EQ(a.prefsAddressMarkers, "https://rx.example:8073");
    EXPECT_EQ(a.prefsPortMarkers, "8073");

    // A port is stored as typed, even when it is not a number.
    window.TextFieldPort->setText("80x");
    EXPECT_EQ(a.prefsPortMarkers, "80x");
    window.TextFieldIdentity->setText("");
    EXPECT_EQ(a.prefsUserNameMarkers, "");
    window.CheckBoxAdmin->setChecked(false);
    EXPECT_FALSE(a.prefsAdminMarkers);
    const struct {
        const char *text;
        qint64 value;
    } ranges[] = {{"7000.9", 7000}, {"-100", -100}, {"", 0}, {"abc", 0}, {"40000", 40000}};
    for (const auto &r : ranges) {
        window.TextFieldRangeLow->setText(r.text);
        window.TextFieldRangeHigh->setText(r.text);
        EXPECT_EQ(a.prefsMarkerRangeLow, r.value) << r.text;
        EXPECT_EQ(a.prefsMarkerRangeHigh, r.value) << r.text;
    }
}

TEST_F(WindowSettingsTest, AccessorKeepsOneWindow)
{
    // The accessor builds one window and returns it on every call.
    WindowDxLabels &first = windowDxLabels();
    EXPECT_EQ(&windowDxLabels(), &first);
    EXPECT_EQ(existingWindowDxLabels(), &first);
    QPointer<WindowDxLabels> watch(&first);
    // Closing destroys the window, as the QPointer turning null shows.
    first.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }, hangBoundMs));
    // After that, the existing-window query returns null.
    EXPECT_EQ(existingWindowDxLabels(), nullptr);
    // The next call builds a new window with its full tables.
    WindowDxLabels &second = windowDxLabels();
    EXPECT_EQ(second.modes.size(), 15);
    second.close();
    // Deletes the second window once it is closed.
    delete existingWindowDxLabels();
}

} // namespace

namespace {

TEST(DxLabelsMenu, FileItemOpensOneEditor)
{
    // The File menu item that opens the editor.
    QAction *item = menuItem("FileDxLabels");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QString::fromUtf8("DX Labels…"));
    ASSERT_EQ(existingWindowDxLabels(), nullptr);
    // The guard runs endDirectoryDownload however the test ends.
    const auto endDownload = qScopeGuard(endDirectoryDownload);
    // The first dispatch creates the editor and shows it.
    EXPECT_TRUE(mainMenuBar().dispatch("FileDxLabels", nullptr));
    WindowDxLabels *opened = existingWindowDxLabels();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->isVisible());
    // Dispatching again with the open editor keeps that same window.
    EXPECT_TRUE(mainMenuBar().dispatch("FileDxLabels", opened));
    EXPECT_EQ(existingWindowDxLabels(), opened);
    // The test deletes the editor it opened.
    delete opened;
}

} // namespace
