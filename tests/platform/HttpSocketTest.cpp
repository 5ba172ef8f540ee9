#include "platform/HttpSocket.h"
#include "platform/HttpRequest.h"
#include "support/EndlessReplyServer.h"
#include "support/HangBound.h"
#include "support/LocalHttpServer.h"
#include "support/RoundTrip.h"
#include "support/SlowLinkGate.h"

#include <QSignalSpy>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A socket that records what its overridable handlers see, as subclasses do.
class RecordingSocket : public HttpSocket
{
public:
    QList<QByteArray> bodies;
    QList<int> statuses;
    QList<int> errors;

protected:
    void Event_PageReceived(const QString &, int statusCode, const Headers &,
                            const QByteArray &body) override
    {
        statuses.append(statusCode);
        bodies.append(body);
    }
    void Event_Error(int code) override { errors.append(code); }
};

} // namespace

TEST(HttpSocket, UrlWithoutSchemeIsFetchedOverHttp)
{
    EXPECT_EQ(HttpSocket::urlFromText(QStringLiteral("kiwi.local:8073/users")).toString(),
              QStringLiteral("http://kiwi.local:8073/users"));
    EXPECT_EQ(HttpSocket::urlFromText(QStringLiteral("https://a.example/x")).scheme(), QStringLiteral("https"));
}

TEST(HttpSocket, DeliversPageWithStatusHeadersAndBody)
{
    LocalHttpServer server;
    server.setHandler([](const LocalHttpServer::Request &) {
        return LocalHttpServer::Response{200, "hello\nworld"};
    });
    RecordingSocket socket;
    QSignalSpy pages(&socket, &HttpSocket::pageReceived);
    socket.get(server.address(QStringLiteral("/users")));
    ASSERT_TRUE(pages.wait(hangBoundMs));

    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].target, QByteArray("/users"));
    EXPECT_EQ(pages[0][0].toString(), server.address(QStringLiteral("/users")));
    EXPECT_EQ(pages[0][1].toInt(), 200);
    const auto headers = pages[0][2].value<HttpSocket::Headers>();
    EXPECT_TRUE(std::any_of(headers.begin(), headers.end(),
                            [](const auto &h) { return h.first.toLower() == "content-type"; }));
    EXPECT_EQ(pages[0][3].toByteArray(), QByteArray("hello\nworld"));
    EXPECT_EQ(socket.bodies, QList<QByteArray>{"hello\nworld"});
    EXPECT_FALSE(socket.isBusy());
}

TEST(HttpSocket, ErrorStatusIsStillAPage)
{
    LocalHttpServer server;
    server.setHandler([](const LocalHttpServer::Request &) {
        return LocalHttpServer::Response{404, "missing"};
    });
    RecordingSocket socket;
    QSignalSpy pages(&socket, &HttpSocket::pageReceived);
    socket.get(server.address(QStringLiteral("/nothing")));
    ASSERT_TRUE(pages.wait(hangBoundMs));
    EXPECT_EQ(socket.statuses, QList<int>{404});
    EXPECT_EQ(socket.bodies, QList<QByteArray>{"missing"});
    EXPECT_TRUE(socket.errors.isEmpty());
}

TEST(HttpSocket, NewGetAbandonsTheOutstandingRequest)
{
    SlowLinkGate never; // the first request is never answered
    LocalHttpServer server;
    server.setHandler([&](const LocalHttpServer::Request &r) {
        LocalHttpServer::Response response{200, r.target};
        if (r.target == "/slow")
            response.slowLink = SlowLink{-1, false, &never, true};
        return response;
    });
    RecordingSocket socket;
    QSignalSpy pages(&socket, &HttpSocket::pageReceived);
    QSignalSpy errors(&socket, &HttpSocket::error);
    socket.get(server.address(QStringLiteral("/slow")));
    EVENTUALLY_EQ(server.requests().size(), 1);
    socket.get(server.address(QStringLiteral("/fast")));
    ASSERT_TRUE(pages.wait(hangBoundMs));
    // The first request's connection is closed: nothing of it can follow.
    EVENTUALLY_TRUE(never.allEnded());

    EXPECT_EQ(socket.bodies, QList<QByteArray>{"/fast"});
    EXPECT_EQ(pages.size(), 1);
    EXPECT_EQ(errors.size(), 0);
}

TEST(HttpSocket, AbandonDeliversNothing)
{
    LocalHttpServer server;
    server.setHandler([](const LocalHttpServer::Request &r) { return LocalHttpServer::Response{200, r.target}; });
    RecordingSocket socket;
    socket.get(server.address(QStringLiteral("/x")));
    socket.abandon();
    EXPECT_FALSE(socket.isBusy());
    // Had the request gone on, its answer would be in before this one.
    ASSERT_TRUE(roundTrip(server.port()));
    EXPECT_TRUE(socket.bodies.isEmpty());
    EXPECT_TRUE(socket.errors.isEmpty());
}

TEST(HttpSocket, OversizedBodyIsAnError)
{
    // One case announces its length, the other streams without one.
    const QByteArray big(3000, 'x');
    const struct {
        const char *name;
        QByteArray raw;
    } cases[] = {
        {"declared", "HTTP/1.1 200 OK\r\nContent-Length: 3000\r\nConnection: close\r\n\r\n" + big},
        {"undeclared", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big},
    };
    for (const auto &c : cases) {
        LocalHttpServer server;
        server.setHandler([&](const LocalHttpServer::Request &) {
            LocalHttpServer::Response response;
            response.rawReply = c.raw;
            return response;
        });
        RecordingSocket socket;
        socket.setMaxBodySize(1000);
        QSignalSpy errors(&socket, &HttpSocket::error);
        socket.get(server.address(QStringLiteral("/big")));
        ASSERT_TRUE(errors.wait(hangBoundMs)) << c.name;
        EXPECT_EQ(errors[0][0].toInt(), HttpSocket::bodyTooLargeError) << c.name;
        EXPECT_TRUE(socket.bodies.isEmpty()) << c.name;
        // The rest of the reply and the close come to nothing.
        ASSERT_TRUE(roundTrip(server.port())) << c.name;
        EXPECT_EQ(socket.errors.size(), 1) << c.name;
    }
}

// A peer that answers with interim heads and never anything else: the
// request ends as an error at the reply's head bound and its connection is
// closed, so the peer's writes stop.
TEST(HttpSocket, EndlessInterimHeadsAreAnError)
{
    EndlessReplyServer server(EndlessReplyServer::Stream::InterimHeads);
    ASSERT_TRUE(server.start());
    RecordingSocket socket;
    QSignalSpy errors(&socket, &HttpSocket::error);
    socket.get(QStringLiteral("127.0.0.1:%1/users").arg(server.port()));
    ASSERT_TRUE(errors.wait(hangBoundMs));
    EXPECT_EQ(socket.errors, QList<int>{HttpSocket::headTooLargeError});
    EXPECT_TRUE(socket.bodies.isEmpty());
    EXPECT_FALSE(socket.isBusy());
    EVENTUALLY_EQ(server.connectionsEnded(), 1);
    // What the reader took, and what the two ends' socket buffers held.
    EXPECT_LT(server.mostSentOnAConnection(), 32 * 1024 * 1024);
}

TEST(HttpSocket, RefusedConnectionIsAnError)
{
    // A port that was just free and is closed again: nothing listens there.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();

    RecordingSocket socket;
    QSignalSpy errors(&socket, &HttpSocket::error);
    socket.get(QStringLiteral("127.0.0.1:%1/users").arg(port));
    ASSERT_TRUE(errors.wait(hangBoundMs));
    EXPECT_EQ(errors[0][0].toInt(), int(QNetworkReply::ConnectionRefusedError));
    EXPECT_TRUE(socket.bodies.isEmpty());
    EXPECT_EQ(socket.errors, QList<int>{int(QNetworkReply::ConnectionRefusedError)});
}

// A text that makes no URL with a host fails as an unknown host would, one
// whose scheme is neither http nor https as an unknown protocol: from the
// event loop, never within get(), and a get() or abandon() before that
// hears nothing of it.
TEST(HttpSocket, UrlWithoutHostOrOfAnotherSchemeFailsFromTheEventLoop)
{
    const struct {
        const char *text;
        int error;
    } cases[] = {
        {"::1:8073/status", HttpSocket::invalidUrlError},
        {"::1%lo:8073/status", HttpSocket::invalidUrlError},
        {"[::1:8073/status", HttpSocket::invalidUrlError},
        {":8073/status", HttpSocket::invalidUrlError},
        {"https:///list", HttpSocket::invalidUrlError},
        {"ftp://127.0.0.1/list", QNetworkReply::ProtocolUnknownError},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        RecordingSocket socket;
        QSignalSpy errors(&socket, &HttpSocket::error);
        socket.get(QString::fromLatin1(c.text));
        EXPECT_TRUE(errors.isEmpty()) << "reported within get()";
        EXPECT_TRUE(socket.isBusy());
        ASSERT_TRUE(errors.wait(hangBoundMs));
        EXPECT_EQ(socket.errors, QList<int>{c.error});
        EXPECT_FALSE(socket.isBusy());

        socket.get(QString::fromLatin1(c.text));
        socket.abandon();
        LocalHttpServer anchor;
        ASSERT_TRUE(roundTrip(anchor.port()));
        EXPECT_EQ(socket.errors.size(), 1);
    }
}

TEST(HttpSocket, SendsOneGetWithHostAndQuery)
{
    LocalHttpServer server;
    RecordingSocket socket;
    QSignalSpy pages(&socket, &HttpSocket::pageReceived);
    socket.get(server.address(QStringLiteral("/snr?hours=24&x=%20y")));
    ASSERT_TRUE(pages.wait(hangBoundMs));
    ASSERT_EQ(server.requests().size(), 1);
    const LocalHttpServer::Request &request = server.requests()[0];
    EXPECT_EQ(request.method, QByteArray("GET"));
    EXPECT_EQ(request.target, QByteArray("/snr?hours=24&x=%20y"));
    EXPECT_TRUE(request.headerLines.contains("Host: 127.0.0.1:" + QByteArray::number(server.port())));
}

TEST(HttpSocket, FollowsRedirectsAndReportsTheAskedUrl)
{
    LocalHttpServer server;
    server.setHandler([&](const LocalHttpServer::Request &r) {
        LocalHttpServer::Response response;
        if (r.target == "/loop")
            response.rawReply = "HTTP/1.1 302 Found\r\nLocation: /loop\r\nContent-Length: 0\r\n\r\n";
        else if (r.target == "/old")
            response.rawReply = "HTTP/1.1 301 Moved\r\nLocation: /new?a=1\r\nContent-Length: 0\r\n\r\n";
        else
            response.body = r.target;
        return response;
    });
    RecordingSocket socket;
    QSignalSpy pages(&socket, &HttpSocket::pageReceived);
    socket.get(server.address(QStringLiteral("/old")));
    ASSERT_TRUE(pages.wait(hangBoundMs));
    EXPECT_EQ(pages[0][0].toString(), server.address(QStringLiteral("/old")));
    EXPECT_EQ(socket.bodies, QList<QByteArray>{"/new?a=1"});

    // A redirect that never ends is handed over as the page it is.
    socket.get(server.address(QStringLiteral("/loop")));
    ASSERT_TRUE(pages.wait(hangBoundMs));
    EXPECT_EQ(socket.statuses.last(), 302);
    EXPECT_EQ(server.requests().size(), 2 + 11);
}

TEST(HttpSocket, BodyCutShortIsAnErrorNotAPage)
{
    LocalHttpServer server;
    server.setHandler([](const LocalHttpServer::Request &) {
        LocalHttpServer::Response response;
        response.rawReply = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n[{\"i\":0";
        return response;
    });
    RecordingSocket socket;
    QSignalSpy errors(&socket, &HttpSocket::error);
    socket.get(server.address(QStringLiteral("/users")));
    ASSERT_TRUE(errors.wait(hangBoundMs));
    EXPECT_EQ(socket.errors, QList<int>{HttpSocket::replyCutShortError});
    EXPECT_TRUE(socket.bodies.isEmpty());
}

namespace {

// A reply long enough that half of it is a real part of a body.
const QByteArray slowBody(4000, 'x');

// How the peer goes on after its stall, once the request has been given up.
const struct {
    const char *name;
    bool goesOn;
    bool closeInstead;
} slowPeers[] = {
    {"rest later", true, false},
    {"closes later", true, true},
    {"stalls for good", false, false},
};

// Answers "/slow" over a slow link held at gate; anything else at once.
LocalHttpServer::Handler slowAnswers(SlowLinkGate &gate, bool closeInstead = false)
{
    return [&gate, closeInstead](const LocalHttpServer::Request &r) {
        LocalHttpServer::Response response{200, r.target == "/slow" ? slowBody : r.target};
        if (r.target == "/slow")
            response.slowLink = SlowLink{-1, closeInstead, &gate};
        return response;
    };
}

// Waits until the server has sent the head and half the body, and the
// client has read them.
bool halfRead(const LocalHttpServer &server)
{
    return eventually([&] { return server.requests().size() == 1; }) && roundTrip(server.port());
}

} // namespace

// A receiver on a slow link sends a head and half a body, then stalls past
// the next poll: its rest (or close) reaches the open connection just before
// the request is given up, unread. However the request is given up, nothing
// of it arrives and nothing reaches the request's parts once they are gone.
// The test waits until the link is over: the client has closed it, after
// reading anything that came or having thrown it away.
TEST(HttpSocket, GivingUpAHalfReceivedReplyIsSafe)
{
    using GiveUp = std::function<void(std::unique_ptr<RecordingSocket> &, const LocalHttpServer &)>;
    const struct {
        const char *name;
        GiveUp giveUp;
        QList<QByteArray> expected;
    } ways[] = {
        {"new get", [](auto &socket, const auto &server) { socket->get(server.address("/fast")); }, {"/fast"}},
        {"abandon", [](auto &socket, const auto &) { socket->abandon(); }, {}},
        {"socket deleted", [](auto &socket, const auto &) { socket.reset(); }, {}},
    };
    for (const auto &way : ways) {
        for (const auto &peer : slowPeers) {
            SCOPED_TRACE(std::string(way.name) + ", " + peer.name);
            SlowLinkGate rest;
            LocalHttpServer server;
            server.setHandler(slowAnswers(rest, peer.closeInstead));
            auto socket = std::make_unique<RecordingSocket>();
            socket->get(server.address("/slow"));
            ASSERT_TRUE(halfRead(server));

            if (peer.goesOn)
                ASSERT_TRUE(rest.releaseIntoOpenLinks());
            way.giveUp(socket, server);
            EVENTUALLY_TRUE(rest.allEnded());
            if (socket) {
                EVENTUALLY_EQ(socket->bodies.size(), way.expected.size());
                EXPECT_EQ(socket->bodies, way.expected);
                EXPECT_TRUE(socket->errors.isEmpty());
            }
        }
    }
}

// The request itself, deleted or cancelled in the middle of a body, says
// nothing more: its connection's closing reports do not reach it, nor the
// rest that had come but was not read yet.
TEST(HttpRequest, GoneOrCancelledMidBodySaysNothing)
{
    for (const bool deleteIt : {true, false}) {
        SCOPED_TRACE(deleteIt ? "deleted" : "cancelled");
        SlowLinkGate rest;
        LocalHttpServer server;
        server.setHandler(slowAnswers(rest));
        QObject owner;
        auto *request = new HttpRequest(HttpSocket::urlFromText(server.address("/slow")),
                                        HttpSocket::defaultMaxBodySize, &owner, &owner);
        int said = 0;
        QObject::connect(request, &HttpRequest::finished, &owner, [&] { ++said; });
        QObject::connect(request, &HttpRequest::failed, &owner, [&] { ++said; });
        request->start();
        ASSERT_TRUE(halfRead(server));

        ASSERT_TRUE(rest.releaseIntoOpenLinks());
        if (deleteIt)
            delete request;
        else
            request->cancel();
        EVENTUALLY_TRUE(rest.allEnded());
        ASSERT_TRUE(roundTrip(server.port()));
        EXPECT_EQ(said, 0);
    }
}

// The slow-link tests lean on the gate: it tells a link over only once one
// was held, and a rest as arrived only on a connection the client still had.
TEST(SlowLinkGate, TellsWhenHeldLinksEndAndWhetherTheRestReachedAnOpenOne)
{
    SlowLinkGate gate;
    EXPECT_FALSE(gate.allEnded()) << "nothing was held yet";
    LocalHttpServer server;
    server.setHandler(slowAnswers(gate));
    RecordingSocket socket;
    socket.get(server.address("/slow"));
    ASSERT_TRUE(halfRead(server));
    ASSERT_EQ(gate.held(), 1);
    EXPECT_FALSE(gate.allEnded());
    ASSERT_TRUE(gate.releaseIntoOpenLinks());
    EVENTUALLY_EQ(socket.bodies, QList<QByteArray>{slowBody});
    EVENTUALLY_TRUE(gate.allEnded());

    socket.get(server.address("/slow"));
    EVENTUALLY_EQ(gate.held(), 2);
    socket.abandon();
    EVENTUALLY_EQ(gate.ended(), 2);
    EXPECT_FALSE(gate.releaseIntoOpenLinks()) << "the client had closed the link";
}
