#include "platform/HostLookup.h"
#include "platform/HttpSocket.h"
#include "support/HangBound.h"
#include "support/LocalHttpServer.h"
#include "support/RoundTrip.h"
#include "support/ScopedLookupClock.h"
#include "support/StalledNameServer.h"

#include <QNetworkReply>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTimer>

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

// Handles events as they come until condition() holds, without the pause
// between turns that eventually() makes, for a test of hundreds of
// exchanges; false when it still does not after hangBoundMs.
template <typename Condition>
bool assoonAs(Condition condition)
{
    QTimer wake; // for what happens without an event
    wake.start(10);
    const QDeadlineTimer bound(hangBoundMs);
    while (!condition()) {
        if (bound.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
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
// and https alike. The failure is not kept as if it were an answer: a name
// server that fails now may answer at the next poll, which asks again.
TEST(HostLookup, UnknownNameIsHostNotFoundAndAskedForAgain)
{
    const StalledNameServer names;
    for (const QString &url : {QStringLiteral("unknown-1.test:8073/users"), QStringLiteral("https://unknown-2.test/x")}) {
        for (int poll = 1; poll <= 2; ++poll) {
            SCOPED_TRACE(qPrintable(url + QStringLiteral(", poll %1").arg(poll)));
            HttpSocket socket;
            QSignalSpy errors(&socket, &HttpSocket::error);
            socket.get(url);
            ASSERT_TRUE(errors.wait(hangBoundMs));
            EXPECT_EQ(errors[0][0].toInt(), int(QNetworkReply::HostNotFoundError));
            EXPECT_FALSE(socket.isBusy());
        }
    }
    EXPECT_EQ(names.lookups(QStringLiteral("unknown-1.test")), 2);
    EXPECT_EQ(names.lookups(QStringLiteral("unknown-2.test")), 2);
}

// An answer is kept for its lifetime and not a moment longer, on a steady
// clock the test moves.
TEST(HostLookup, KeptAnswerIsUsedUntilItExpires)
{
    LocalHttpServer server;
    const StalledNameServer names;
    ScopedLookupClock clock;
    HttpSocket socket;
    QSignalSpy pages(&socket, &HttpSocket::pageReceived);
    const QString url = addressOn(QStringLiteral("kept.test"), server);
    const struct {
        std::chrono::seconds after; // since the last step
        int lookups;
    } steps[] = {
        {std::chrono::seconds(0), 1},
        {HostLookup::answerLifetime - std::chrono::seconds(1), 1},
        {std::chrono::seconds(1), 2}, // the first answer's lifetime is over
        {HostLookup::answerLifetime - std::chrono::seconds(1), 2},
        {std::chrono::seconds(1), 3},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(pages.size());
        clock.advance(step.after);
        const qsizetype before = pages.size();
        socket.get(url);
        EVENTUALLY_EQ(pages.size(), before + 1);
        EXPECT_EQ(names.lookups(QStringLiteral("kept.test")), step.lookups);
    }
}

// Two receivers redirect every poll to a new name whose lookup never ends.
// Each may hold only its share of lookups in progress: past it, its new
// names are refused at once, and a third socket's own name is looked up and
// fetched however long the two go on.
TEST(HostLookup, RedirectsToHangingNamesTakeOnlyTheirRequestersShare)
{
    LocalHttpServer server;
    const StalledNameServer names;
    EVENTUALLY_EQ(HostLookup::lookupsInProgress(), 0);
    server.setHandler([&](const LocalHttpServer::Request &r) {
        LocalHttpServer::Response response;
        if (r.target.startsWith("/to/")) {
            response.rawReply = "HTTP/1.1 302 Found\r\nLocation: http://hang-" + r.target.mid(4) + ".test:"
                + QByteArray::number(server.port()) + "/users\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        } else {
            response.body = "own";
        }
        return response;
    });
    HttpSocket first;
    HttpSocket second;
    // Without a share per requester the two would take every lookup there is.
    const int polls = HostLookup::maxLookupsInProgress / 2 + 1;
    for (int poll = 0; poll < polls; ++poll) {
        for (auto [socket, tag] : {std::pair{&first, "a"}, std::pair{&second, "b"}}) {
            const QString name = QStringLiteral("%1-%2").arg(QLatin1String(tag)).arg(poll);
            QSignalSpy errors(socket, &HttpSocket::error);
            const int started = HostLookup::lookupsInProgress();
            socket->get(server.address(QStringLiteral("/to/") + name));
            // The redirect starts the lookup or is refused as it is handled.
            ASSERT_TRUE(assoonAs([&] { return HostLookup::lookupsInProgress() > started || !errors.isEmpty(); }))
                << name.toStdString();
            const bool pastShare = poll >= HostLookup::maxLookupsPerRequester;
            EXPECT_EQ(errors.size(), pastShare ? 1 : 0) << name.toStdString();
            if (pastShare && errors.size() == 1)
                EXPECT_EQ(errors[0][0].toInt(), int(QNetworkReply::HostNotFoundError));
        }
    }
    HttpSocket third;
    QSignalSpy pages(&third, &HttpSocket::pageReceived);
    third.get(addressOn(QStringLiteral("own.test"), server, "/own"));
    EXPECT_TRUE(pages.wait(hangBoundMs)) << "the third socket's own name was refused";
    EXPECT_EQ(names.lookups(QStringLiteral("own.test")), 1);

    EXPECT_EQ(HostLookup::lookupsInProgress(&first), HostLookup::maxLookupsPerRequester);
    EXPECT_EQ(HostLookup::lookupsInProgress(&second), HostLookup::maxLookupsPerRequester);
    EVENTUALLY_EQ(names.hanging(), 2 * HostLookup::maxLookupsPerRequester);
}

// A request given up while its name was looked up starts nothing when the
// answer comes, whether the answer was at hand (an address, a kept answer)
// and only passed on from the event loop, or came from a lookup that took
// its time; whether it was given up by abandon or by the next get.
TEST(HostLookup, AnswerForARequestGivenUpStartsNothing)
{
    LocalHttpServer server;
    LocalHttpServer next;
    const struct {
        const char *host;
        bool byNextGet;
    } cases[] = {
        {"127.0.0.1", false}, {"kept.test", false}, {"hang-late.test", false},
        {"127.0.0.1", true},  {"kept.test", true},  {"hang-late.test", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.host) + (c.byNextGet ? ", next get" : ", abandon"));
        StalledNameServer names;
        const QString host = QLatin1String(c.host);
        HttpSocket socket;
        QSignalSpy pages(&socket, &HttpSocket::pageReceived);
        QSignalSpy errors(&socket, &HttpSocket::error);
        if (host == QLatin1String("kept.test")) {
            socket.get(addressOn(host, server));
            ASSERT_TRUE(pages.wait(hangBoundMs));
            pages.clear();
        }
        const int before = server.connections();

        socket.get(addressOn(host, server));
        if (StalledNameServer::hangs(host))
            EVENTUALLY_EQ(names.hanging(), 1);
        if (c.byNextGet)
            socket.get(next.address(QStringLiteral("/next")));
        else
            socket.abandon();
        names.release();
        EVENTUALLY_EQ(names.hanging(), 0);
        ASSERT_TRUE(roundTrip(server.port()));
        EXPECT_EQ(server.connections(), before + 1) << "a connection besides the anchor's";
        if (c.byNextGet)
            EVENTUALLY_EQ(pages.size(), 1);
        EXPECT_EQ(pages.size() + errors.size(), c.byNextGet ? 1 : 0);
    }
}

// A caller can tell a lookup refused over its requester's share from a name
// the name server does not know: both are answered with no address, but
// only the refused one says so when it is asked for. Asking again for a
// name in progress, for a kept one or for an address is never refused.
TEST(HostLookup, RefusedLookupIsToldFromAnUnknownName)
{
    StalledNameServer names;
    EVENTUALLY_EQ(HostLookup::lookupsInProgress(), 0);
    QObject requester;
    QObject context;
    QStringList answered;
    const auto lookUp = [&](const QString &name) {
        return HostLookup::lookUp(name, &requester, &context, [&answered, name](const HostLookup::Addresses &found) {
            answered << name + (found.isEmpty() ? QStringLiteral(": none") : QStringLiteral(": found"));
        });
    };
    EXPECT_TRUE(lookUp(QStringLiteral("kept.test")));
    EXPECT_TRUE(lookUp(QStringLiteral("unknown-1.test")));
    EVENTUALLY_EQ(answered.size(), 2);
    EXPECT_TRUE(answered.contains(QStringLiteral("unknown-1.test: none")));
    const struct {
        const char *name;
        bool started;
    } steps[] = {
        {"hang-1.test", true}, {"hang-2.test", true}, {"hang-3.test", true},
        {"hang-4.test", true}, {"hang-5.test", false}, // over the share
        {"hang-4.test", true}, {"kept.test", true},   {"127.0.0.1", true},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(lookUp(QLatin1String(step.name)), step.started);
    }
    EXPECT_EQ(HostLookup::lookupsInProgress(&requester), HostLookup::maxLookupsPerRequester);
    EVENTUALLY_TRUE(answered.contains(QStringLiteral("hang-5.test: none")));
    names.release();
    EVENTUALLY_EQ(HostLookup::lookupsInProgress(), 0);
}
