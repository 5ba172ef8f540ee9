#include "dxlabels/DirectoryFixture.h"
#include "dxlabels/KiwiListClass.h"
#include "dxlabels/WindowDxLabels.h"
#include "mainwindow/WindowFixture.h"
#include "platform/HttpSocket.h"
#include "support/FakeDirectoryServer.h"
#include "support/FakeRankingServer.h"
#include "support/FakeReceiver.h"
#include "support/HangBound.h"
#include "support/TestRunAddresses.h"

#include <QTextEdit>

#include <ostream>
#include <string>

namespace {

enum class Download { Directory, SnrHistory, RankingList };

struct OversizeCase
{
    const char *name;
    Download download;
    const char *debugLine; // %1: the body limit in MiB
    const char *failureBox; // the message box the failure also shows, if any
};

void PrintTo(const OversizeCase &c, std::ostream *out)
{
    *out << c.name;
}

// A download whose reply is over the body limit fails like any other, and
// the main window's Debug tab names the download and the cause.
class OversizeDownload : public WindowTest, public ::testing::WithParamInterface<OversizeCase>
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        previousDirectoryUrl = KiwiListClass::directoryUrl();
        KiwiListClass::setDirectoryUrlForTesting(directory.directoryUrl());
        Window1::setRankingListUrlForTesting(rankings.url());
        ASSERT_TRUE(receiver.start());
    }

    void TearDown() override
    {
        if (WindowDxLabels *editor = existingWindowDxLabels())
            editor->close();
        endDirectoryDownload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KiwiListClass::setDirectoryUrlForTesting(previousDirectoryUrl);
        Window1::setRankingListUrlForTesting(TestRunAddresses::rankingListUrl);
        WindowTest::TearDown();
    }

    // Serves a reply over the limit and starts the download as the user does.
    void startOversize(Download download)
    {
        const QByteArray oversize(HttpSocket::defaultMaxBodySize + 1024, '1');
        switch (download) {
        case Download::Directory:
            directory.setPage(oversize);
            open();
            windowDxLabels();
            break;
        case Download::SnrHistory: {
            FakeReceiver::Response reply;
            reply.body = oversize;
            receiver.setOverride("/snr", reply);
            answerNoPolls(receiver);
            setReceivers({QStringLiteral("127.0.0.1")}, {QString::number(receiver.port())});
            open();
            window->InitSetup();
            break;
        }
        case Download::RankingList:
            rankings.setBody(oversize);
            open();
            showPage(Window1::MainPage);
            window->TabPanelMain()->setCurrentIndex(Window1::RankingsPage);
            break;
        }
    }

    FakeDirectoryServer directory;
    FakeRankingServer rankings;
    FakeReceiver receiver;
    QString previousDirectoryUrl;
};

TEST_P(OversizeDownload, LeavesADebugLine)
{
    const QString line =
        QString::fromLatin1(GetParam().debugLine).arg(HttpSocket::defaultMaxBodySize / (1024 * 1024));
    startOversize(GetParam().download);
    EXPECT_TRUE(eventually([&] { return window->TextAreaDebug()->toPlainText().contains(line); }))
        << window->TextAreaDebug()->toPlainText().toStdString();
    if (const char *box = GetParam().failureBox)
        EXPECT_TRUE(eventually([&] { return DirectoryFixture::visibleBoxes(QString::fromLatin1(box)).size() == 1; }));
}

INSTANTIATE_TEST_SUITE_P(
    Downloads, OversizeDownload,
    ::testing::Values(
        OversizeCase{"Directory", Download::Directory,
                     "Receiver directory download abandoned: the reply is larger than %1 MiB", "KiwiListErrorBox"},
        OversizeCase{"SnrHistory", Download::SnrHistory,
                     "S/N history download abandoned: the reply is larger than %1 MiB", nullptr},
        OversizeCase{"RankingList", Download::RankingList,
                     "Rankings list download abandoned: the reply is larger than %1 MiB", nullptr}),
    [](const ::testing::TestParamInfo<OversizeCase> &info) { return std::string(info.param.name); });

} // namespace
