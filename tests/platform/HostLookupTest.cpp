#include "platform/HostLookup.h"
#include "platform/HttpSocket.h"
#include "support/HangBound.h"
#include "support/LocalHttpServer.h"
#include "support/RoundTrip.h"
#include "support/StalledNameServer.h"

#include <QNetworkReply>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

QString addressOn(const QString &host, const LocalHttpServer &server, const char *path = "/users")
{
    return host + u':' + QString::number(server.port()) + QLatin1String(path);
}

bool anyLineIs(const QList<QByteArray> &lines, const QByteArray &wanted)
{
    return std::any_of(lines.begin(), lines.end(), [&](const QByteArray &line) { return line.trimmed() == wanted; });
}

} // namespace

// Every tick asks again for a receiver whose name server has not answered
// yet: the requests wait for the one lookup in progress, and each is
// answered once it is; the connection goes to the address with the
// receiver's name in the Host header.
TEST(HostLookup, RequestsForAPendingNameWaitForItsOneLookup)
{
    LocalHttpServer server;
    StalledNameServer names;
    // Lookups let go by earlier tests answer by then and are counted no more.
    EVENTUALLY_EQ(HostLookup::lookupsInProgress(), 0);
    const QString url = addressOn(QStringLiteral("hang-1.test"), server);
    HttpSocket polled;
    HttpSocket other;
    QSignalSpy polledPages(&polled, &HttpSocket::pageReceived);
    QSignalSpy otherPages(&other, &HttpSocket::pageReceived);

    polled.get(url);
    EVENTUALLY_EQ(names.hanging(), 1);
    polled.get(url); // the next tick's request; the first is given up
    other.get(url);
    EXPECT_EQ(HostLookup::lookupsInProgress(), 1);
    EXPECT_TRUE(polled.isBusy());
    EXPECT_TRUE(other.isBusy());

    names.release();
    EVENTUALLY_TRUE(polledPages.size() == 1 && otherPages.size() == 1);
    EXPECT_EQ(names.lookups(QStringLiteral("hang-1.test")), 1);
    ASSERT_EQ(server.requests().size(), 2);
    const QByteArray host = "Host: hang-1.test:" + QByteArray::number(server.port());
    EXPECT_TRUE(anyLineIs(server.requests()[0].headerLines, host));

    // The answer is kept: the next tick looks nothing up.
    polled.get(url);
    EVENTUALLY_EQ(polledPages.size(), 2);
    EXPECT_EQ(names.lookups(QStringLiteral("hang-1.test")), 1);
}

// Thirty names whose lookups hang (more than Qt's pool has threads) hold up
// neither another name nor an address.
TEST(HostLookup, OtherNamesAreAnsweredWhileManyHang)
{
    LocalHttpServer server;
    const StalledNameServer names;
    std::vector<std::unique_ptr<HttpSocket>> stalled;
    for (int i = 0; i < 30; ++i) {
        stalled.push_back(std::make_unique<HttpSocket>());
        stalled.back()->get(addressOn(QStringLiteral("hang-%1.test").arg(i), server));
    }
    EVENTUALLY_EQ(names.hanging(), 30);

    for (const QString &host : {QStringLiteral("good.test"), QStringLiteral("127.0.0.1")}) {
        SCOPED_TRACE(qPrintable(host));
        HttpSocket good;
        QSignalSpy pages(&good, &HttpSocket::pageReceived);
        good.get(addressOn(host, server));
        ASSERT_TRUE(pages.wait(hangBoundMs));
    }
    EXPECT_EQ(server.requests().size(), 2);
    for (const auto &socket : stalled)
        EXPECT_TRUE(socket->isBusy());
    // Given up while their names hang: nothing of them arrives later.
    stalled.clear();
}

// An unknown name is the error it was when Qt looked names up, over http
// and https alike; https asks the manager for nothing until the name is
// known, as its own lookup would hold up the quit.
TEST(HostLookup, UnknownNameIsHostNotFoundOverHttpAndHttps)
{
    const StalledNameServer names;
    for (const QString &url : {QStringLiteral("unknown-1.test:8073/users"), QStringLiteral("https://unknown-2.test/x")}) {
        SCOPED_TRACE(qPrintable(url));
        HttpSocket socket;
        QSignalSpy errors(&socket, &HttpSocket::error);
        socket.get(url);
        ASSERT_TRUE(errors.wait(hangBoundMs));
        EXPECT_EQ(errors[0][0].toInt(), int(QNetworkReply::HostNotFoundError));
        EXPECT_FALSE(socket.isBusy());
    }
    EXPECT_EQ(names.lookups(QStringLiteral("unknown-1.test")), 1);
    EXPECT_EQ(names.lookups(QStringLiteral("unknown-2.test")), 1);
}

// A receiver that redirects to https: the request waits on the lookup of
// the new host like any other, and giving it up then leaves nothing behind.
TEST(HostLookup, RedirectToHttpsWaitsForTheLookupOfItsHost)
{
    LocalHttpServer server;
    const StalledNameServer names;
    server.setHandler([](const LocalHttpServer::Request &) {
        LocalHttpServer::Response response;
        response.rawReply = "HTTP/1.1 302 Found\r\nLocation: https://hang-9.test/users\r\nContent-Length: 0\r\n"
                            "Connection: close\r\n\r\n";
        return response;
    });
    HttpSocket socket;
    QSignalSpy pages(&socket, &HttpSocket::pageReceived);
    QSignalSpy errors(&socket, &HttpSocket::error);
    socket.get(server.address(QStringLiteral("/users")));
    EVENTUALLY_EQ(names.hanging(), 1);
    EXPECT_EQ(names.lookups(QStringLiteral("hang-9.test")), 1);
    EXPECT_TRUE(socket.isBusy());
    socket.abandon();
    EXPECT_FALSE(socket.isBusy());
    ASSERT_TRUE(roundTrip(server.port()));
    EXPECT_EQ(pages.size() + errors.size(), 0);
}
