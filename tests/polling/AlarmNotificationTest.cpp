#include "app/App.h"
#include "mainwindow/Window1.h"
#include "platform/DBusNotifier.h"
#include "support/FakeNotificationService.h"
#include "support/HangBound.h"
#include "support/MainWindowOfTheTest.h"
#include "support/RecordingNotifier.h"
#include "support/SettingsReset.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

AlarmClass makeAlarm(const QString &range, bool enabled)
{
    AlarmClass alarm;
    alarm.range = range;
    alarm.enabled = enabled;
    return alarm;
}

// The main window's alarm check against the settings, with a notifier that
// records what would be posted.
class AlarmCheck : public ::testing::Test
{
protected:
    void SetUp() override
    {
        notices = &installRecordingNotifier();
        app().url = {QStringLiteral("kiwi-a.example"), QStringLiteral("kiwi-b.example")};
    }
    void TearDown() override { installRecordingNotifier(); }

    QStringList posted() const
    {
        QStringList out;
        for (const auto &n : notices->notices)
            out << n.subtitle + u'|' + n.informativeText + u'|' + n.soundName;
        return out;
    }

    CleanSettings settings;
    MainWindowOfTheTest ownWindow;
    RecordingNotifier *notices = nullptr;
};

TEST_F(AlarmCheck, EnteringAnEnabledRangePostsOneNoticePerAlarm)
{
    app().alarms = {makeAlarm(QStringLiteral("6925"), true), makeAlarm(QStringLiteral("6900-7000"), true),
                    makeAlarm(QStringLiteral("6925"), false)};
    Window1 &w = window1();
    w.CheckAlarms(1, 3, 6925.5);
    EXPECT_EQ(posted(), (QStringList{u"6925.5 kHz|kiwi-b.example  RX:3|Frog"_qs,
                                     u"6925.5 kHz|kiwi-b.example  RX:3|Frog"_qs}));
    w.CheckAlarms(1, 3, 6926);   // still inside both
    w.CheckAlarms(0, 3, 14000);  // another receiver's channel, outside
    EXPECT_EQ(posted().size(), 2);
    w.CheckAlarms(1, 3, 6990);   // left the single value, still in the range
    w.CheckAlarms(1, 3, 6924);   // back into the single value
    EXPECT_EQ(posted().size(), 3);
    EXPECT_EQ(posted().last(), u"6924 kHz|kiwi-b.example  RX:3|Frog"_qs);
    EXPECT_EQ(app().alarms[2].rxTunedHere, QList<qint64>{103});
}

TEST_F(AlarmCheck, EmptyChannelRearmsTheAlarm)
{
    app().alarms = {makeAlarm(QStringLiteral("7000-7300"), true)};
    Window1 &w = window1();
    w.CheckAlarms(0, 13, 7100);
    w.CheckAlarms(0, 13, 0);
    w.CheckAlarms(0, 13, 7200);
    EXPECT_EQ(posted(), (QStringList{u"7100 kHz|kiwi-a.example  RX:13|Frog"_qs,
                                     u"7200 kHz|kiwi-a.example  RX:13|Frog"_qs}));
}

TEST_F(AlarmCheck, SlotWithoutAddressStillNotifies)
{
    app().alarms = {makeAlarm(QStringLiteral("6925"), true)};
    window1().CheckAlarms(App::maxReceivers - 1, 0, 6925);
    EXPECT_EQ(posted(), QStringList{u"6925 kHz|  RX:0|Frog"_qs});
}

TEST_F(AlarmCheck, NoticesOfTheWindowCarryTheirTextsAndFrog)
{
    Window1 &w = window1();
    w.SendANotification(QString(), QString());
    w.SendANotification(u"This is a test"_qs, u"This is a test"_qs);
    w.SendANotification(u"This is a test"_qs, u"This is a test"_qs);
    EXPECT_EQ(posted(), (QStringList{u"||Frog"_qs, u"This is a test|This is a test|Frog"_qs,
                                     u"This is a test|This is a test|Frog"_qs}));
}

// The whole road to the desktop: the real notifier on the private session bus.
TEST(AlarmDesktopNotice, ReachesTheNotificationService)
{
    // Other test programs on the same private bus may hold the service name for a moment.
    std::optional<FakeNotificationService> fake;
    ASSERT_TRUE(QTest::qWaitFor([&] { fake.emplace(); return fake->isRegistered(); }, hangBoundMs));
    FakeNotificationService &service = *fake;
    const CleanSettings settings;
    const MainWindowOfTheTest ownWindow;
    app().setNotifier(std::make_unique<DBusNotifier>());
    const auto recordingAgain = qScopeGuard([] { installRecordingNotifier(); });
    // An address no other test uses: other test programs on the same bus may post too.
    const QString address = QStringLiteral("alarm-road.example");
    app().url = {address};
    app().alarms = {makeAlarm(QStringLiteral("14000-14350"), true)};

    window1().CheckAlarms(0, 5, 14070.5);
    window1().CheckAlarms(0, 5, 14074);
    // Posted last, so once its notice is in, a second one for channel 5 would be too.
    window1().CheckAlarms(0, 6, 14100);
    const auto ours = [&](const QString &channel) {
        QList<FakeNotificationService::Call> calls;
        for (const auto &call : service.calls())
            if (call.body == address + QStringLiteral("  ") + channel)
                calls.append(call);
        return calls;
    };
    EXPECT_TRUE(eventually([&] { return !ours(QStringLiteral("RX:6")).isEmpty(); }));
    const auto calls = ours(QStringLiteral("RX:5"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].summary, u"14070.5 kHz"_qs);
    EXPECT_EQ(calls[0].body, u"alarm-road.example  RX:5"_qs);
    EXPECT_EQ(calls[0].soundName, u"Frog"_qs);
}

} // namespace
