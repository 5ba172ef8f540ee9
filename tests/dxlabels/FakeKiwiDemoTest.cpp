// What build/fake-kiwi shows a newcomer besides its users: the SNR history
// and the DX labels, read by the program's own parser and editor.
#include "EndDirectoryDownload.h"

#include "app/App.h"
#include "dxlabels/DxLabelRows.h"
#include "dxlabels/WindowDxLabels.h"
#include "mainwindow/ListBox.h"
#include "platform/HttpSocket.h"
#include "rankings/SnrParser.h"
#include "support/FakeKiwiDemo.h"
#include "support/FakeReceiver.h"
#include "support/HangBound.h"
#include "support/SettingsReset.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test gets fresh settings, a FakeReceiver and a FakeKiwiDemo bound to it, with a fixed end
// time so the sample times are predictable. The members are built in declaration order, so demo
// can use kiwi and end declared above it.
struct FakeKiwiDemoTest : ::testing::Test {
    CleanSettings settings;
    const QDateTime end{QDate(2024, 3, 7), QTime(9, 0)};
    FakeReceiver kiwi;
    FakeKiwiDemo demo{kiwi, end};

    void SetUp() override { ASSERT_TRUE(kiwi.start()); }
    // The editor test starts a directory download. Ending it here keeps that download, and any
    // error box it leaves, out of later tests.
    void TearDown() override { endDirectoryDownload(); }
};

TEST_F(FakeKiwiDemoTest, SnrPageIsDaysOfHourlySamplesTheProgramReads)
{
    HttpSocket socket;
    QSignalSpy pages(&socket, &HttpSocket::pageReceived);
    socket.get(QStringLiteral("127.0.0.1:%1/snr").arg(kiwi.port()));
    ASSERT_TRUE(pages.wait(hangBoundMs));
    // The spy's arguments are read by position: index 1 is compared with HTTP status 200, and
    // index 3 holds the body bytes.
    ASSERT_EQ(pages.first().at(1).toInt(), 200);

    const QString body = QString::fromUtf8(pages.first().at(3).toByteArray());
    // Parsing with the same end time as the demo lets the test compare sample timestamps exactly.
    const QList<SnrClass> samples = SnrParser::parse(SnrParser::cleanReply(body), end);
    ASSERT_EQ(samples.size(), FakeKiwiDemo::historyHours);
    EXPECT_GE(FakeKiwiDemo::historyHours, 48) << "a few days, so the graph shows the daily swing";
    ASSERT_TRUE(samples.first().dt && samples.last().dt);
    EXPECT_EQ(*samples.last().dt, end);
    // Hourly samples ending at end span historyHours-1 hours. With 48 samples, the first is
    // 47*3600 = 169200 seconds before end.
    EXPECT_EQ(samples.first().dt->secsTo(end), 3600LL * (FakeKiwiDemo::historyHours - 1));
    for (const SnrClass &s : samples) {
        // Every one of the six band SNR values in every sample must lie strictly between 0 and 60.
        for (const qint64 snr : {s.snr0_30000, s.snr1800_30000, s.snr0_1800, s.snr1800_10000, s.snr10000_20000,
                                 s.snr20000_30000})
            EXPECT_TRUE(snr > 0 && snr < 60) << snr << " at " << s.dateString.toStdString();
    }
}

TEST_F(FakeKiwiDemoTest, EditorConnectsAndListsTheSampleLabels)
{
    App &a = app();
    a.prefsAddressMarkers = QStringLiteral("127.0.0.1");
    a.prefsPortMarkers = QString::number(kiwi.port());
    a.prefsMarkerRangeLow = 0;
    a.prefsMarkerRangeHigh = 30000;
    const auto window = std::make_unique<WindowDxLabels>();
    QStringList statuses;
    // Every status text is collected, so the wait below can look for the load message and a
    // failure can print them all.
    QObject::connect(window.get(), &WindowDxLabels::statusChanged, [&](const QString &s) { statuses << s; });

    QTest::mouseClick(window->PushButtonConnect, Qt::LeftButton);
    // The expected status is built from the demo's own label count; for example, 12 labels gives
    // "12 labels loaded".
    const QString loaded = QString::number(demo.store.labels.size()) + QStringLiteral(" labels loaded");
    ASSERT_TRUE(QTest::qWaitFor([&] { return statuses.contains(loaded); }, hangBoundMs))
        << statuses.join(QStringLiteral(" | ")).toStdString();

    QStringList names;
    for (int row = 0; row < window->ListboxMarkers->rowCount(); ++row)
        names << window->ListboxMarkers->cellText(row, DxLabelRows::Name);
    names.sort();
    // The list must show at least five rows, including one named "FT8 20m" from the demo store.
    EXPECT_GE(names.size(), 5);
    EXPECT_TRUE(names.contains(QStringLiteral("FT8 20m"))) << names.join(QStringLiteral(", ")).toStdString();
}

} // namespace
