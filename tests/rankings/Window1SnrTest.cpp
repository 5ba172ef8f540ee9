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
        answerNoPolls(first);
        answerNoPolls(second);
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

// A receiver whose address and port run past what a pop-up item shows: the
// item is drawn cut, and choosing it asks for the history at the whole
// address. The address is the fake's own with a long path, so the request
// still reaches 127.0.0.1 and the fake sees the path it was asked for.
TEST_F(SnrTab, ChoosingAReceiverWithALongAddressAsksTheWholeAddress)
{
    const QString port = QString::number(first.port());
    const QString address = "127.0.0.1:" + port + "/" + QString(1100, QLatin1Char('p'));
    const QByteArray below = "/" + QByteArray(1100, 'p') + ":" + port.toLatin1();
    const QByteArray wholePath = below + "/snr";
    answerNoPolls(first, below);
    first.setHandler(wholePath, [body = FakeReceiverSnr::body(levelHistory(3, 33))](const FakeReceiver::Request &) {
        return FakeReceiver::Response{200, "application/json", body};
    });
    setReceivers({address, "127.0.0.1"}, {port, QString::number(second.port())});
    open();
    window->show();
    showPage(Window1::SnrPage);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), hangBoundMs));
    window->InitSetup();
    QComboBox *popup = window->PopupMenuSNRsKiwiSelect();
    ASSERT_EQ(popup->count(), 2);
    ASSERT_GT(popup->itemData(0).toString().size(), TextUtil::shownCharacters);
    ASSERT_EQ(popup->itemText(0), TextUtil::shortened(address + ":" + port)) << "the item is drawn cut";
    EVENTUALLY_EQ(canvas()->snrArray.size(), 6); // the last receiver's, asked at start

    QList<QByteArray> asked;
    QObject::connect(&first, &FakeReceiver::requestReceived, &first, [&](const QByteArray &path) {
        if (path.endsWith("/snr"))
            asked << path;
    });
    QTest::mouseClick(popup, Qt::LeftButton);
    QAbstractItemView *items = popup->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(items->window(), hangBoundMs));
    ASSERT_EQ(items->currentIndex().row(), 1);
    // The list ignores a click that comes just after it opened; a user's keys
    // it takes at once.
    QTest::keyClick(items, Qt::Key_Up);
    QTest::keyClick(items, Qt::Key_Return);
    EXPECT_FALSE(items->isVisible());
    EXPECT_EQ(popup->currentIndex(), 0);

    EVENTUALLY_TRUE(!asked.isEmpty());
    ASSERT_EQ(asked.size(), 1);
    ASSERT_TRUE(asked.first() == wholePath) << "asked for " << asked.first().size() << " bytes ending \""
                                            << asked.first().right(40).toStdString() << "\" instead of "
                                            << wholePath.size() << " ending \"" << wholePath.right(40).toStdString()
                                            << '"';
    EVENTUALLY_EQ(canvas()->snrArray.size(), 3);
    EXPECT_EQ(canvas()->snrArray.first().snr0_30000, 33);
}
