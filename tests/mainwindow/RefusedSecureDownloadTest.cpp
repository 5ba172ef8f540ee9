#include "mainwindow/DownloadFixture.h"
#include "support/HangBound.h"
#include "support/LocalHttpServer.h"
#include "support/OpenSslServer.h"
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

// A server that would choose what the connection costs is refused, and the
// Debug tab says why: one that takes nothing but finite-field Diffie-Hellman,
// and one that asks for a new handshake every 100 ms once it has the
// request, for as long as the client goes along.
TEST_F(RefusedSecureDownload, ServerThatChoosesWhatTheConnectionCostsLeavesADebugLine)
{
    const auto reply = [](const QByteArray &) { return QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"); };
    OpenSslServer::Options dheOnly;
    dheOnly.identity = OpenSslServer::fixtureIdentity("rsa-server");
    dheOnly.tls12Only = true;
    dheOnly.cipherList = "DHE-RSA-AES128-GCM-SHA256:DHE-RSA-AES256-GCM-SHA384";
    dheOnly.handler = reply;
    OpenSslServer::Options renegotiating;
    renegotiating.identity = OpenSslServer::fixtureIdentity("server");
    renegotiating.tls12Only = true;
    renegotiating.renegotiations = -1;
    renegotiating.renegotiationInterval = std::chrono::milliseconds(100);
    renegotiating.handler = reply;
    const struct {
        const char *name;
        const OpenSslServer::Options &options;
        const char *reason;
    } servers[] = {
        {"DHE only", dheOnly,
         "The server refused the handshake (its alert: handshake failure), likely because it accepts none of the "
         "key exchanges and ciphers offered"},
        {"renegotiating", renegotiating, "The server asked for a second handshake on the connection, which is refused"},
    };
    const struct {
        const char *name;
        Download download;
        const char *what;
    } downloads[] = {
        {"directory", Download::Directory, "Receiver directory download"},
        {"S/N history", Download::SnrHistory, "S/N history download"},
        {"ranking list", Download::RankingList, "Rankings list download"},
    };
    for (const auto &server : servers) {
        for (const auto &download : downloads) {
            SCOPED_TRACE(std::string(download.name) + ", " + server.name);
            const OpenSslServer refused(server.options);
            startDownload(download.download, refused.urlFor(QStringLiteral("secure.test"), QStringLiteral("/x")));
            const QString line = QLatin1String(download.what) + QStringLiteral(" failed: no secure connection: ")
                + QLatin1String(server.reason);
            EXPECT_TRUE(eventually([&] { return window->TextAreaDebug()->toPlainText().contains(line); }))
                << window->TextAreaDebug()->toPlainText().toStdString();
            EXPECT_EQ(refused.replies(), 0);
            EXPECT_LE(refused.handshakes(), 1);
            TearDown();
            SetUp();
        }
    }
}
