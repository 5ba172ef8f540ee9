/*
 * Checks the fake receiver over real HTTP on the loopback address. Each test gets a fresh started
 * receiver from SetUp, scripts its state (users, status values, overrides, handlers), then reads
 * pages through fetch and compares status, body and network error. fetch blocks through eventually
 * until the reply finishes or its transfer timeout gives up. The upgrade test instead speaks raw
 * TCP, because its handler writes straight to the socket.
 */
#include "support/FakeReceiver.h"
#include "support/HangBound.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// What fetch captured; status stays 0 when no HTTP status arrived, as after a timeout or a dropped
// connection.
struct Reply {
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

Reply fetch(const FakeReceiver &kiwi, const QByteArray &path, int timeoutMs = hangBoundMs)
{
    QNetworkAccessManager manager;
    const QUrl url(QStringLiteral("http://127.0.0.1:%1%2").arg(kiwi.port()).arg(QString::fromLatin1(path)));
    QNetworkRequest request(url);
    // A silent server ends the transfer with OperationCanceledError after timeoutMs instead of
    // hanging the test.
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = manager.get(request);
    (void)eventually([&] { return reply->isFinished(); });
    // A reply given up (the transfer timeout) is closed and has no body to read.
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    // The status comes from the reply attribute; toInt on a missing attribute gives 0.
    Reply out{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), body, reply->error()};
    reply->deleteLater();
    return out;
}

class FakeReceiverTest : public ::testing::Test
{
protected:
    // A failed start aborts the test before any request is made.
    void SetUp() override { ASSERT_TRUE(kiwi.start()); }
    FakeReceiver kiwi;
};

} // namespace

TEST_F(FakeReceiverTest, UsersPageInTheReceiversFormat)
{
    // Three channels give /users one entry per index 0 to 2; a channel without a user stays a bare
    // {"i":0}.
    kiwi.setChannelCount(3);
    FakeReceiver::User user;
    user.name = "night owl";
    user.location = "Lyon, FR";
    user.address = "192.0.2.5";
    user.hz = 7040000;
    kiwi.connectUser(1, user);
    // Channel 2 gets a camper count of 2, shown as "ca" with no user fields.
    kiwi.setCampers(2, 2);
    const Reply reply = fetch(kiwi, "/users");
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(reply.body.endsWith("}]\n"));
    // The whole list is one line, ended by its only newline.
    EXPECT_EQ(reply.body.count('\n'), 1);
    EXPECT_TRUE(reply.body.startsWith("[{\"i\":0},{")) << reply.body.constData();
    // The name and location are percent-encoded: a blank becomes %20 and a comma %2C.
    EXPECT_TRUE(reply.body.contains("\"n\":\"night%20owl\"")) << reply.body.constData();
    EXPECT_TRUE(reply.body.contains("\"g\":\"Lyon%2C%20FR\"")) << reply.body.constData();
    EXPECT_TRUE(reply.body.contains("\"f\":7040000")) << reply.body.constData();
    EXPECT_TRUE(reply.body.contains("{\"i\":2,\"ca\":2}")) << reply.body.constData();

    kiwi.retune(1, 14074000, "lsb");
    EXPECT_TRUE(fetch(kiwi, "/users").body.contains("\"m\":\"lsb\""));
    kiwi.disconnectUser(1);
    // Disconnecting empties channel 1 back to {"i":1}, while channel 2 keeps its campers.
    EXPECT_EQ(fetch(kiwi, "/users").body, "[{\"i\":0},{\"i\":1},{\"i\":2,\"ca\":2}]\n");
    // The count covers all three /users fetches above.
    EXPECT_EQ(kiwi.requestCount("/users"), 3);
}

TEST_F(FakeReceiverTest, StatusPageLines)
{
    kiwi.setStatusValue("snr", "30,20");
    const Reply reply = fetch(kiwi, "/status");
    EXPECT_TRUE(reply.body.contains("\nsnr=30,20\n"));
    EXPECT_TRUE(reply.body.startsWith("status=active\n"));
    EXPECT_TRUE(reply.body.contains("\nuptime="));
}

TEST_F(FakeReceiverTest, ScriptedFaults)
{
    FakeReceiver::Response error;
    error.status = 500;
    error.body = "[{\"i\":0}]\n";
    // An override replaces the normal answer, its status and body alike.
    kiwi.setOverride("/users", error);
    Reply reply = fetch(kiwi, "/users");
    EXPECT_EQ(reply.status, 500);
    EXPECT_EQ(reply.body, error.body);

    FakeReceiver::Response silent;
    silent.noAnswer = true;
    kiwi.setOverride("/users", silent);
    // The client gives up waiting; a closed connection would be another error.
    reply = fetch(kiwi, "/users", 300);
    EXPECT_EQ(reply.error, QNetworkReply::OperationCanceledError);

    FakeReceiver::Response dropped;
    dropped.dropConnection = true;
    kiwi.setOverride("/users", dropped);
    // Any error will do, since how a dropped connection is reported is not fixed here.
    EXPECT_NE(fetch(kiwi, "/users").error, QNetworkReply::NoError);

    kiwi.clearOverride("/users");
    EXPECT_EQ(fetch(kiwi, "/users").status, 200);
    // Clearing the override restores the normal page; an unknown path answers 404.
    EXPECT_EQ(fetch(kiwi, "/nothing").status, 404);
}

TEST_F(FakeReceiverTest, ExtensionPoints)
{
    kiwi.setHandler("/snr", [](const FakeReceiver::Request &request) {
        FakeReceiver::Response r;
        // request.query holds the text after '?', here "x=1".
        r.body = "snr for " + request.query;
        return r;
    });
    EXPECT_EQ(fetch(kiwi, "/snr?x=1").body, "snr for x=1");

    QByteArray upgradedPath;
    kiwi.setUpgradeHandler("/kiwi/", [&](QTcpSocket *socket, const FakeReceiver::Request &request) {
        upgradedPath = request.path;
        // The handler owns the socket and writes the whole switching response itself.
        socket->write("HTTP/1.1 101 Switching Protocols\r\n\r\nhello");
    });
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, kiwi.port());
    ASSERT_TRUE(client.waitForConnected(hangBoundMs));
    client.write("GET /kiwi/123/SND HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\n\r\n");
    QByteArray received;
    (void)eventually([&] {
        received += client.readAll();
        return received.endsWith("hello");
    });
    EXPECT_EQ(upgradedPath, "/kiwi/123/SND");
    EXPECT_TRUE(received.endsWith("hello"));
}
