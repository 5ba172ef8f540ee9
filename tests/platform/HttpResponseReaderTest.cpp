#include "platform/HttpResponseReader.h"
#include "platform/HttpSocket.h"

#include <QNetworkReply>

#include <gtest/gtest.h>

namespace {

using State = HttpResponseReader::State;

struct ReaderCase
{
    const char *name;
    QByteArray input;
    bool peerCloses;
    State state;
    int status;    // when Done
    QByteArray body; // when Done
    int error;     // when Failed
};

const qint64 limit = 64;

std::vector<ReaderCase> readerCases()
{
    const int closed = QNetworkReply::RemoteHostClosedError;
    const int protocol = QNetworkReply::ProtocolFailure;
    const int tooLarge = HttpSocket::bodyTooLargeError;
    return {
        {"length ends the body, bytes after it are not body",
         "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloEXTRA", false, State::Done, 200, "hello", 0},
        {"chunked with an extension and a trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4;x=y\r\nwiki\r\n6\r\npedia \r\n0\r\nT: v\r\n\r\n",
         false, State::Done, 200, "wikipedia ", 0},
        {"no length: the body ends when the peer closes",
         "HTTP/1.0 404 Not Found\r\n\r\nmissing", true, State::Done, 404, "missing", 0},
        {"no length and still open: not done yet", "HTTP/1.1 200 OK\r\n\r\npart", false, State::Body, 0, {}, 0},
        {"interim answer skipped", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
         false, State::Done, 200, "ok", 0},
        {"no content", "HTTP/1.1 204 No Content\r\n\r\n", false, State::Done, 204, {}, 0},
        {"bare line feeds", "HTTP/1.1 200 OK\nContent-Length: 3\n\nabc", false, State::Done, 200, "abc", 0},
        {"length cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", true, State::Failed, 0, {}, closed},
        {"chunks cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab", true, State::Failed, 0, {},
         closed},
        {"closed inside the head", "HTTP/1.1 200 OK\r\nContent-", true, State::Failed, 0, {}, closed},
        {"not http", "SSH-2.0-OpenSSH_9.2\r\n\r\n", false, State::Failed, 0, {}, protocol},
        {"status not a number", "HTTP/1.1 2x0 OK\r\n\r\n", false, State::Failed, 0, {}, protocol},
        {"header without a colon", "HTTP/1.1 200 OK\r\nbroken\r\n\r\n", false, State::Failed, 0, {}, protocol},
        {"length not a number", "HTTP/1.1 200 OK\r\nContent-Length: 1e3\r\n\r\n", false, State::Failed, 0, {},
         protocol},
        {"chunk size not hex", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false, State::Failed, 0,
         {}, protocol},
        {"declared length over the limit", "HTTP/1.1 200 OK\r\nContent-Length: 65\r\n\r\n", false, State::Failed, 0,
         {}, tooLarge},
        {"chunks over the limit", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n40\r\n" + QByteArray(64, 'x')
                                      + "\r\n1\r\n",
         false, State::Failed, 0, {}, tooLarge},
        {"streamed body over the limit", "HTTP/1.1 200 OK\r\n\r\n" + QByteArray(65, 'x'), false, State::Failed, 0, {},
         tooLarge},
        {"trailer that never ends", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n"
                                        + QByteArray("T: v\r\n").repeated(1000),
         false, State::Failed, 0, {}, protocol},
        {"head that never ends", "HTTP/1.1 200 OK\r\nX: " + QByteArray(100000, 'h'), false, State::Failed, 0, {},
         protocol},
    };
}

void expectCase(const ReaderCase &c, HttpResponseReader &reader, const char *how)
{
    if (c.peerCloses)
        reader.finishInput();
    ASSERT_EQ(int(reader.state()), int(c.state)) << c.name << " (" << how << ")";
    if (c.state == State::Done) {
        EXPECT_EQ(reader.statusCode(), c.status) << c.name;
        EXPECT_EQ(reader.takeBody(), c.body) << c.name << " (" << how << ")";
    }
    if (c.state == State::Failed)
        EXPECT_EQ(reader.errorCode(), c.error) << c.name << " (" << how << ")";
}

} // namespace

TEST(HttpResponseReader, ReadsWholeAndBytewiseAlike)
{
    // Every answer once in one piece and once a byte at a time, as a slow
    // connection would hand it over.
    for (const ReaderCase &c : readerCases()) {
        HttpResponseReader whole(limit);
        whole.feed(c.input);
        expectCase(c, whole, "whole");

        HttpResponseReader bytewise(limit);
        for (const char byte : c.input)
            bytewise.feed(QByteArrayView(&byte, 1));
        expectCase(c, bytewise, "bytewise");
    }
}

TEST(HttpResponseReader, KeepsHeadersInOrderAndFindsThemInAnyCase)
{
    HttpResponseReader reader(limit);
    reader.feed("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nX-A:  1 \r\ncontent-length: 0\r\n\r\n");
    ASSERT_EQ(reader.state(), State::Done);
    const HttpResponseReader::Headers expected{
        {"Content-Type", "text/plain"}, {"X-A", "1"}, {"content-length", "0"}};
    EXPECT_EQ(reader.headers(), expected);
    EXPECT_EQ(reader.header("CONTENT-TYPE"), QByteArray("text/plain"));
    EXPECT_TRUE(reader.header("Missing").isNull());
}

// A flood of tiny chunks arrives in one read: each call parses a bounded
// slice and asks to be called again, and the slices add up to the answer.
TEST(HttpResponseReader, ParsesAFloodOfChunksInBoundedSlices)
{
    constexpr int chunks = 20000; // three steps each: size, data, end
    QByteArray body;
    QByteArray input = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (int i = 0; i < chunks; ++i) {
        const char byte = char('a' + i % 26);
        body.append(byte);
        input += "1\r\n" + QByteArray(1, byte) + "\r\n";
    }
    const QByteArray last = "0\r\n\r\n";
    // A slice is a few milliseconds of work at most; the buffer holds many.
    static_assert(HttpResponseReader::maxStepsPerCall <= 3 * chunks / 4);
    const int leastCalls = (3 * chunks) / HttpResponseReader::maxStepsPerCall;

    const struct {
        const char *name;
        QByteArray input;
        bool peerCloses;
        State state;
    } cases[] = {
        {"whole answer", input + last, false, State::Done},
        {"whole answer, then the close", input + last, true, State::Done},
        // The close counts only once what came before it has been parsed.
        {"cut short by the close", input, true, State::Failed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HttpResponseReader reader(HttpSocket::defaultMaxBodySize);
        reader.feed(c.input);
        ASSERT_TRUE(reader.hasMoreWork()) << "one call parsed every chunk";
        if (c.peerCloses)
            reader.finishInput();
        EXPECT_FALSE(reader.isFinished()) << "the close waits for the bytes before it";
        int calls = 1;
        while (reader.hasMoreWork()) {
            ASSERT_FALSE(reader.isFinished());
            reader.resume();
            ++calls;
            ASSERT_LE(calls, chunks) << "no progress";
        }
        EXPECT_GE(calls, leastCalls);
        ASSERT_EQ(int(reader.state()), int(c.state));
        if (c.state == State::Done)
            EXPECT_EQ(reader.takeBody(), body);
        else
            EXPECT_EQ(reader.errorCode(), int(QNetworkReply::RemoteHostClosedError));
    }
}
