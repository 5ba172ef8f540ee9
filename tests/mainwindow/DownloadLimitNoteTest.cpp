/*
 * Checks that each of the three downloads the user starts gives up on a reply that is too big,
 * either a body past HttpSocket::defaultMaxBodySize or an endless run of "100 Continue" heads, and
 * leaves a line naming the download and the cause in the main window's Debug tab. The fixture
 * starts a fake receiver and an endless-heads server for every case, then points the directory and
 * ranking addresses either at the fake directory and ranking servers or at the endless server.
 * startDownload serves the oversize body and starts the download as the user would; the test then
 * waits for the line and, for the directory, for its error box.
 */
#include "mainwindow/DownloadFixture.h"
#include "platform/HttpSocket.h"
#include "support/EndlessReplyServer.h"
#include "support/FakeDirectoryServer.h"
#include "support/FakeRankingServer.h"
#include "support/FakeReceiver.h"
#include "support/HangBound.h"

#include <QPlainTextEdit>

#include <ostream>
#include <string>

namespace {

// A body over the limit, or "100 Continue" heads without end.
enum class Reply { Oversize, EndlessInterimHeads };

// One parameter set: the name gtest prints and adds to the test name, the download, the kind of
// reply, the Debug line expected and an optional box object name.
struct OverBoundCase
{
    const char *name;
    Download download;
    Reply reply;
    const char *debugLine; // %1: the body limit in MiB, for an oversize body
    const char *failureBox; // the message box the failure also shows, if any
};

// Lets gtest print a case by its name alone instead of dumping the struct's bytes.
void PrintTo(const OverBoundCase &c, std::ostream *out)
{
    *out << c.name;
}

// A download whose reply is over the body limit, or whose interim heads
// never end, fails like any other, and the main window's Debug tab names
// the download and the cause.
class OverBoundDownload : public DownloadTest, public ::testing::WithParamInterface<OverBoundCase>
{
protected:
    // Both servers start for every case, because the S/N case gives the receiver an override even
    // when it aims at the endless server; a failed ASSERT here makes gtest skip the test body.
    void SetUp() override
    {
        DownloadTest::SetUp();
        ASSERT_TRUE(receiver.start());
        ASSERT_TRUE(endlessHeads.start());
        if (GetParam().reply == Reply::Oversize) {
            KiwiListClass::setDirectoryUrlForTesting(directory.directoryUrl());
            Window1::setRankingListUrlForTesting(rankings.url());
        } else {
            // Both downloads share the one endless server on the loopback address and are told
            // apart only by their paths.
            const QString endless = QStringLiteral("http://127.0.0.1:%1").arg(endlessHeads.port());
            KiwiListClass::setDirectoryUrlForTesting(endless + QStringLiteral("/public/"));
            Window1::setRankingListUrlForTesting(endless + QStringLiteral("/kiwi.gps.json"));
        }
    }

    // Serves the reply and starts the download as the user does.
    void startDownload(Download download)
    {
        // The body runs 1024 bytes past the limit, so a reader that stops at exactly the limit
        // still has more to read; it is also built for the endless cases, whose fake servers are
        // never asked.
        const QByteArray oversize(HttpSocket::defaultMaxBodySize + 1024, '1');
        switch (download) {
        case Download::Directory:
            directory.setPage(oversize);
            openDirectory();
            break;
        case Download::SnrHistory: {
            FakeReceiver::Response reply;
            reply.body = oversize;
            receiver.setOverride("/snr", reply);
            answerNoPolls(receiver);
            // An oversize case asks the fake receiver, whose /snr answer is the big body; an
            // endless case asks the endless server instead.
            const quint16 port = GetParam().reply == Reply::Oversize ? receiver.port() : endlessHeads.port();
            setReceivers({QStringLiteral("127.0.0.1")}, {QString::number(port)});
            open();
            // After open(), InitSetup is the call that starts the S/N history request here.
            window->InitSetup();
            break;
        }
        case Download::RankingList:
            rankings.setBody(oversize);
            showRankings();
            break;
        }
    }

    FakeDirectoryServer directory;
    FakeRankingServer rankings;
    FakeReceiver receiver;
    EndlessReplyServer endlessHeads{EndlessReplyServer::Stream::InterimHeads};
};

TEST_P(OverBoundDownload, LeavesADebugLine)
{
    QString line = QString::fromLatin1(GetParam().debugLine);
    // Only the oversize lines carry %1, filled in whole MiB by integer division; a limit of
    // 16777216 bytes, for instance, gives "16".
    if (GetParam().reply == Reply::Oversize)
        line = line.arg(HttpSocket::defaultMaxBodySize / (1024 * 1024));
    startDownload(GetParam().download);
    // eventually polls until the line appears; on failure the whole Debug text is printed.
    EXPECT_TRUE(eventually([&] { return window->TextAreaDebug()->toPlainText().contains(line); }))
        << window->TextAreaDebug()->toPlainText().toStdString();
    // Only the directory cases name a box, and exactly one visible box with that object name is
    // wanted, so a box shown twice also fails.
    if (const char *box = GetParam().failureBox)
        EXPECT_TRUE(eventually([&] { return DirectoryFixture::visibleBoxes(QString::fromLatin1(box)).size() == 1; }));
}

// The lambda names each instance after its case, e.g.
// Downloads/OverBoundDownload.LeavesADebugLine/Directory.
INSTANTIATE_TEST_SUITE_P(
    Downloads, OverBoundDownload,
    ::testing::Values(
        OverBoundCase{"Directory", Download::Directory, Reply::Oversize,
                     "Receiver directory download abandoned: the reply is larger than %1 MiB", "KiwiListErrorBox"},
        OverBoundCase{"SnrHistory", Download::SnrHistory, Reply::Oversize,
                     "S/N history download abandoned: the reply is larger than %1 MiB", nullptr},
        OverBoundCase{"RankingList", Download::RankingList, Reply::Oversize,
                     "Rankings list download abandoned: the reply is larger than %1 MiB", nullptr},
        OverBoundCase{"DirectoryEndlessInterimHeads", Download::Directory, Reply::EndlessInterimHeads,
                     "Receiver directory download abandoned: the reply's head is longer than 64 KiB or 200 header "
                     "lines",
                     "KiwiListErrorBox"},
        OverBoundCase{"SnrHistoryEndlessInterimHeads", Download::SnrHistory, Reply::EndlessInterimHeads,
                     "S/N history download abandoned: the reply's head is longer than 64 KiB or 200 header lines",
                     nullptr},
        OverBoundCase{"RankingListEndlessInterimHeads", Download::RankingList, Reply::EndlessInterimHeads,
                     "Rankings list download abandoned: the reply's head is longer than 64 KiB or 200 header lines",
                     nullptr}),
    [](const ::testing::TestParamInfo<OverBoundCase> &info) { return std::string(info.param.name); });

} // namespace
