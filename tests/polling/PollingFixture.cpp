/*
 * Runs the real window's polling against fake receivers under the test's control. SetUp stops the
 * window's timer, points the program folder at a temporary one and gives the window two clocks
 * that both read m_now; startAfresh then resets the window state. configureReceivers starts the
 * fakes and fills the settings lists slot by slot, and tickAndWait moves m_now, fires one timer
 * tick and waits for the listed slots' replies. TearDown abandons the sockets and puts the clocks,
 * notifier, folder and settings back.
 */
#include "PollingFixture.h"

#include "platform/Folders.h"
#include "support/HangBound.h"
#include "support/SettingsReset.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

void PollingFixture::SetUp()
{
    window.Timer1()->stop(); // the test drives every tick
    m_previousProgramFolder = Folders::programFolder();
    Folders::setProgramFolderForTesting(programFolder.path());
    // Wall time is the test's time plus m_wallStep seconds, so stepWallClock(3600) moves it an
    // hour ahead while the steady clock stays.
    window.setPollingClock([this] { return m_now.addSecs(m_wallStep); });
    window.setSteadyClock([this] {
        // Milliseconds since t0: a tick at t0.addSecs(5) reads 5000 ms.
        return ReplyAges::Clock::time_point(std::chrono::milliseconds(t0.msecsTo(m_now)));
    });
    startAfresh();
}

void PollingFixture::startAfresh()
{
    // A new recording notifier for each case, so notices() starts empty; m_notifier follows the
    // one installed.
    m_notifier = &installRecordingNotifier();
    m_now = t0;
    m_wallStep = 0;
    // A fresh window state for every test: the slots, the lists, the Debug text.
    for (KiwiSDRClass &state : window.KiwiSDR) {
        state = KiwiSDRClass();
        state.receiverTunings = QList<TunedFreqClass>(KiwiSDRClass::tunedChannels);
    }
    window.ListboxMain()->deleteAllRows();
    for (int i = 0; i < window.ListboxLogsCount(); ++i)
        window.ListboxLogs(i)->deleteAllRows();
    window.TextAreaDebug()->clear();
    app().alarms.clear();
    app().ignoreIP.clear();
    // Leaves zero slots and destroys any fakes an earlier case started.
    configureReceivers(0);
}

void PollingFixture::TearDown()
{
    // Nothing of this test's requests may arrive during the next one.
    for (MyHTTPSocket *socket : window.mySockets)
        socket->abandon();
    for (MyHTTPStatusSocket *socket : window.myStatusSockets)
        socket->abandon();
    window.setPollingClock({});
    window.setSteadyClock({});
    m_kiwis.clear();
    // Puts a recording notifier back in place of any other a test installed, such as a
    // DBusNotifier.
    installRecordingNotifier();
    Folders::setProgramFolderForTesting(m_previousProgramFolder);
    resetSettings();
}

void PollingFixture::configureReceivers(int count, bool save, bool notifyLogon, bool notifyFreq)
{
    m_kiwis.clear();
    App &settings = app();
    settings.url.clear();
    settings.port.clear();
    for (int i = 0; i < count; ++i) {
        auto kiwi = std::make_unique<FakeReceiver>();
        // A fake that fails to start is a test failure, but its slot is still configured with
        // whatever address() and port() give.
        EXPECT_TRUE(kiwi->start());
        settings.url.append(kiwi->address());
        settings.port.append(QString::number(kiwi->port()));
        m_kiwis.push_back(std::move(kiwi));
    }
    settings.numberOfKiwiSDR = count;
    settings.doSave = QList<bool>(count, save);
    settings.doNotifyLogonOff = QList<bool>(count, notifyLogon);
    settings.doNotifyFreqChange = QList<bool>(count, notifyFreq);
    settings.numLines = QList<qint64>(count, 0);
    settings.lastReceivedStatusTimestamp = QList<double>(count, 0.0);
    settings.kiwiStatusMsg = QList<QString>(count);
    settings.prefsCheckStatusAndAlarm = false;
}

void PollingFixture::setClock(const QDateTime &at)
{
    m_now = at;
}

void PollingFixture::tickAndWait(const QDateTime &at, const QList<int> &answering)
{
    setClock(at);
    // The spies exist before Timer1_Action, so a reply handled during the tick itself still
    // counts, and only empty spies are waited on; a failed ASSERT returns from tickAndWait only,
    // and the calling test goes on.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const int slot : answering) {
        spies.push_back(std::make_unique<QSignalSpy>(window.mySockets[slot], &HttpSocket::pageReceived));
        spies.push_back(std::make_unique<QSignalSpy>(window.myStatusSockets[slot], &HttpSocket::pageReceived));
    }
    window.Timer1_Action();
    for (const auto &spy : spies) {
        if (spy->isEmpty())
            ASSERT_TRUE(spy->wait(hangBoundMs)) << "a receiver did not answer";
    }
}

void PollingFixture::tickAndWaitAll(const QDateTime &at)
{
    QList<int> all;
    for (int i = 0; i < int(m_kiwis.size()); ++i)
        all.append(i);
    tickAndWait(at, all);
}

QStringList PollingFixture::debugLines() const
{
    QStringList lines = window.TextAreaDebug()->toPlainText().split(u'\n');
    // Text ending in a line end splits into a last empty string, e.g. "a\nb\n" gives a, b and "",
    // and that one is dropped.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList PollingFixture::mainRows() const
{
    QStringList rows;
    for (int r = 0; r < window.ListboxMain()->rowCount(); ++r)
        rows.append(window.ListboxMain()->cellText(r, 0));
    return rows;
}

QStringList PollingFixture::logRows(int slot) const
{
    QStringList rows;
    const ListBox *list = window.ListboxLogs(slot);
    for (int r = 0; r < list->rowCount(); ++r)
        rows.append(list->cellText(r, 0));
    return rows;
}

QString PollingFixture::fileText(const QString &name) const
{
    QFile file(QDir(programFolder.path()).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QString::fromUtf8(file.readAll());
}
