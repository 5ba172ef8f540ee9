#include "mainwindow/WindowFixture.h"
#include "platform/TextUtil.h"
#include "rankings/SnrGraphingClass.h"
#include "rankings/SnrSocket.h"
#include "support/FakeReceiver.h"
#include "support/FakeReceiverSnr.h"
#include "support/HangBound.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QSignalSpy>

namespace {

QList<FakeReceiverSnr::Sample> levelHistory(int hours, int level)
{
    QList<FakeReceiverSnr::Sample> samples = FakeReceiverSnr::history(QDateTime::currentDateTime(), hours);
    for (FakeReceiverSnr::Sample &s : samples)
        s.snr.fill(level);
    return samples;
}

class SnrTab : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(first.start());
        ASSERT_TRUE(second.start());
        FakeReceiverSnr::serve(first, levelHistory(4, 11));
        FakeReceiverSnr::serve(second, levelHistory(6, 22));
        setReceivers({"127.0.0.1", "127.0.0.1"},
                     {QString::number(first.port()), QString::number(second.port())});
    }

    SnrGraphingClass *canvas() const { return window->CanvasSnrGraphs(); }

    FakeReceiver first;
    FakeReceiver second;
};

} // namespace

TEST_F(SnrTab, StartUpDrawsTheLastReceiverAndTheTabFollowsThePopUp)
{
    open();
    EXPECT_EQ(canvas()->theParent, window.get());
    window->InitSetup();
    ASSERT_EQ(window->PopupMenuSNRsKiwiSelect()->count(), 2);
    EXPECT_EQ(window->PopupMenuSNRsKiwiSelect()->currentText(), QStringLiteral("127.0.0.1:%1").arg(second.port()));
    EVENTUALLY_EQ(canvas()->snrArray.size(), 6);
    EXPECT_EQ(canvas()->snrArray.first().snr0_30000, 22);
    const int asked = second.requestCount("/snr");

    window->PushButtonRefreshSnr()->click();
    EVENTUALLY_EQ(second.requestCount("/snr"), asked + 1);

    window->PopupMenuSNRsKiwiSelect()->setCurrentIndex(0);
    EVENTUALLY_EQ(canvas()->snrArray.size(), 4);
    EXPECT_EQ(canvas()->snrArray.first().snr0_30000, 11);
}

TEST_F(SnrTab, PointerReadOutGoesIntoTheMainWindowTitle)
{
    open();
    window->InitSetup();
    EVENTUALLY_EQ(canvas()->snrArray.size(), 6);
    showPage(Window1::SnrPage);
    window->resize(866, 640);
    canvas()->grab();
    ASSERT_TRUE(canvas()->c);
    const QString own = window->windowTitle();
    canvas()->Event_MouseMove(100, 30);
    EXPECT_TRUE(window->windowTitle().startsWith(own + " ")) << window->windowTitle().toStdString();
    EXPECT_TRUE(window->windowTitle().endsWith(" 50.0 dB")) << window->windowTitle().toStdString();
    canvas()->Event_MouseExit();
    EXPECT_EQ(window->windowTitle(), own);
}

// With no receiver configured the pop-up is empty: neither its emptying nor
// a press on "Refresh" sends a request without a host.
TEST_F(SnrTab, EmptyPopUpSendsNothing)
{
    setReceivers({}, {});
    open();
    window->show();
    showPage(Window1::SnrPage);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), hangBoundMs));
    QSignalSpy failures(canvas()->theSocket, &HttpSocket::error);
    window->InitSetup();
    ASSERT_EQ(window->PopupMenuSNRsKiwiSelect()->count(), 0);
    EXPECT_FALSE(canvas()->theSocket->isBusy());
    QTest::mouseClick(window->PushButtonRefreshSnr(), Qt::LeftButton);
    // A request without a host fails only after it was started: with none
    // outstanding, none can fail later.
    EXPECT_FALSE(canvas()->theSocket->isBusy());
    EXPECT_EQ(failures.count(), 0);
}

