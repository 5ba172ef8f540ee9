#pragma once

#include "app/App.h"
#include "mainwindow/Window1.h"
#include "platform/TimeValue.h"
#include "polling/MyHTTPSocket.h"
#include "polling/MyHTTPStatusSocket.h"
#include "support/FakeReceiver.h"
#include "support/MainWindowOfTheTest.h"
#include "support/RecordingNotifier.h"
#include "support/ScopedDefaultLocale.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The real main window's polling against fake receivers on 127.0.0.1, with
// clocks the test sets, a notifier that records what is posted and the
// program's folder in a folder of the test's own. When the test ends the
// window goes and the settings, the folder and the locale are as before.
//
// The test's time line drives both of the window's clocks: the steady one
// runs with it, and the wall clock shows it plus however far the test has
// set the system clock (stepWallClock).
class PollingFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // The window's state, the clock and the settings as SetUp leaves them,
    // for a test that runs one case after another.
    void startAfresh();

    // Starts count fake receivers and configures them as slots 0..count-1.
    void configureReceivers(int count, bool save = true, bool notifyLogon = true,
                            bool notifyFreq = true);
    FakeReceiver &kiwi(int slot) { return *m_kiwis[size_t(slot)]; }

    // One timer tick at the given time on the test's time line, then the
    // event loop until every slot listed has had its /users and /status
    // answers handled.
    void tickAndWait(const QDateTime &at, const QList<int> &answering);
    void tickAndWaitAll(const QDateTime &at);
    void setClock(const QDateTime &at);
    // The system clock is set forward (or back, negative): the wall clock
    // moves, the steady clock does not. A machine waking from sleep looks
    // the same to the program.
    void stepWallClock(qint64 seconds) { m_wallStep += seconds; }

    // The Debug tab's lines, without the empty text after the last line end.
    QStringList debugLines() const;
    QStringList mainRows() const;
    QStringList logRows(int slot) const;
    QString fileText(const QString &name) const;
    const QList<RecordingNotifier::Notice> &notices() const { return m_notifier->notices; }

    static double timeValue(const QDateTime &at) { return TimeValue::fromDateTime(at); }

    // Texts are compared as written in US English.
    ScopedDefaultLocale locale{ScopedDefaultLocale::usEnglish()};
    MainWindowOfTheTest ownWindow;
    Window1 &window = window1();
    const QDateTime t0{QDate(2026, 12, 13), QTime(10, 0, 0), Qt::UTC};
    QTemporaryDir programFolder;

private:
    std::vector<std::unique_ptr<FakeReceiver>> m_kiwis;
    RecordingNotifier *m_notifier = nullptr;
    QDateTime m_now;
    qint64 m_wallStep = 0;
    QString m_previousProgramFolder;
};
