#include "mainwindow/DownloadFixture.h"
#include "support/HangBound.h"
#include "support/LocalHttpServer.h"
#include "support/ScopedTestCaTrust.h"
#include "support/StalledNameServer.h"
#include "support/TestCertificates.h"

#include <QPlainTextEdit>

namespace {

// A download from a server whose certificate is not accepted fails, and the
// main window's Debug tab names the download and the TLS library's reason:
// a user whose system lacks a certificate authority, or who is sent to the
// wrong server, can tell from it what went wrong.
class RefusedSecureDownload : public DownloadTest
{
protected:
    // Starts the download from url as the user does.
    void startDownload(Download download, const QString &url)
    {
        switch (download) {
        case Download::Directory:
            KiwiListClass::setDirectoryUrlForTesting(url);
            openDirectory();
            break;
        case Download::SnrHistory:
            // What double-clicking a ranking row whose address is https opens.
            open();
            (new SnrGraphWindow(window.get()))->init(url);
            break;
        case Download::RankingList:
            Window1::setRankingListUrlForTesting(url);
            showRankings();
            break;
        }
    }

    const ScopedTestCaTrust trust;
    const StalledNameServer names;
};

} // namespace

TEST_F(RefusedSecureDownload, LeavesADebugLineThatSaysWhy)
{
    const struct {
        const char *name;
        Download download;
        const char *what;
        const char *failureBox; // the message box the failure also shows, if any
    } downloads[] = {
        {"directory", Download::Directory, "Receiver directory download", "KiwiListErrorBox"},
        {"S/N history", Download::SnrHistory, "S/N history download", nullptr},
        {"ranking list", Download::RankingList, "Rankings list download", nullptr},
    };
    const struct {
        const char *name;
        LocalHttpServer::TlsIdentity identity;
        const char *reason;
    } servers[] = {
        {"self-signed", TestCertificates::untrusted(), "The certificate is self-signed, and untrusted"},
        {"for another name", TestCertificates::otherName(),
         "The host name did not match any of the valid hosts for this certificate"},
        // Qt's own check took the common name.
        {"for the name only by its common name", TestCertificates::named("name-in-common-name"),
         "The host name secure.test is not among the certificate's alternative names"},
    };
    for (const auto &download : downloads) {
        for (const auto &server : servers) {
            SCOPED_TRACE(std::string(download.name) + ", " + server.name);
            LocalHttpServer refused(server.identity);
            startDownload(download.download, refused.urlFor(QStringLiteral("secure.test"), QStringLiteral("/x")));
            const QString line = QLatin1String(download.what) + QStringLiteral(" failed: no secure connection: ")
                + QLatin1String(server.reason);
            EXPECT_TRUE(eventually([&] { return window->TextAreaDebug()->toPlainText().contains(line); }))
                << window->TextAreaDebug()->toPlainText().toStdString();
            if (download.failureBox) {
                EXPECT_TRUE(eventually([&] {
                    return DirectoryFixture::visibleBoxes(QString::fromLatin1(download.failureBox)).size() == 1;
                }));
            }
            EXPECT_TRUE(refused.requests().isEmpty());
            TearDown();
            SetUp();
        }
    }
}
