/*
 * Tests HttpResponseReader by feeding it raw reply bytes and checking its final state, status,
 * headers, body or error code. A table of replies is fed once whole and once a byte at a time, so
 * the results cannot depend on how the bytes are split. Other tests cover the bounds on heads,
 * including endless interim heads at any read size, and check that the search for a head's end
 * reads each byte once. They also cover the order and case of headers, parsing in bounded slices
 * through hasMoreWork() and resume(), and how a clean or unannounced close ends a body. Each test
 * calls feed() first, then finishInput() if the peer closes, and only then reads the state.
 */
#include "platform/HttpResponseReader.h"
#include "platform/HttpSocket.h"

#include <QNetworkReply>

#include <gtest/gtest.h>

namespace {

using State = HttpResponseReader::State;

// One row of the table. finishInput() is called after the input only when peerCloses is set;
// status and body are checked only for Done, and error only for Failed.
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

// The body limit each table reader gets: the 65-byte cases are one byte over it, and the chunked
// case fills it with a 0x40 = 64-byte chunk before a 1-byte chunk pushes it over.
const qint64 limit = 64;

// 25 bytes; the arithmetic in headsOfBytes() rests on this size.
const QByteArray interimHead = "HTTP/1.1 100 Continue\r\n\r\n";
// 38 bytes, ending in a 2-byte body that the helpers follow with "ok".
const QByteArray finalHead = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n";

// Interim heads, then the answer "ok": heads of exactly `bytes` bytes in
// all, the first of them padded with a header to make up the count.
QByteArray headsOfBytes(qsizetype bytes)
{
    // About half the bytes go to whole interim heads and the rest to padding. For bytes = 1000:
    // interim = 1000 / 50 = 20, and padding = 1000 - 500 - 38 - 5 = 457.
    const qsizetype interim = bytes / (2 * interimHead.size());
    const QByteArray pad = "X: \r\n";
    // The padded first head is one interim head plus pad plus padding. In the 1000-byte example:
    // 25 + 5 + 457 = 487, then 19 more interim heads of 25 bytes (475) and the 38-byte final head
    // make 1000.
    const qsizetype padding = bytes - interim * interimHead.size() - finalHead.size() - pad.size();
    QByteArray heads = "HTTP/1.1 100 Continue\r\nX: " + QByteArray(padding, 'p') + "\r\n\r\n";
    heads += interimHead.repeated(interim - 1) + finalHead;
    Q_ASSERT(heads.size() == bytes);
    return heads + "ok";
}

// An interim head of `first` header lines, then the answer "ok" with `last`.
QByteArray headsOfLines(int first, int last)
{
    // headsOfLines(a, b) carries a + b + 1 header lines in all, since the final head adds
    // Content-Length.
    const QByteArray line = "X-Line: 1\r\n";
    return "HTTP/1.1 100 Continue\r\n" + line.repeated(first) + "\r\nHTTP/1.1 200 OK\r\n" + line.repeated(last)
        + "Content-Length: 2\r\n\r\nok";
}

std::vector<ReaderCase> readerCases()
{
    // The table expects closed when the peer closes inside the head, and cutShort when it closes
    // inside a body whose end is known.
    const int closed = QNetworkReply::RemoteHostClosedError;
    const int cutShort = HttpSocket::replyCutShortError;
    const int protocol = QNetworkReply::ProtocolFailure;
    const int tooLarge = HttpSocket::bodyTooLargeError;
    const int headTooLarge = HttpSocket::headTooLargeError;
    // headsOfBytes(headBound) must pass and headBound + 1 must fail. So the bound counts the bytes
    // of every head of a reply, the interim ones included.
    const qsizetype headBound = HttpResponseReader::maxHeadBytes;
    // headsOfLines(L/2, L - L/2 - 1) gives L/2 + L - L/2 - 1 + 1 = L header lines, split over the
    // interim and final heads, and is expected to pass. One more line must fail.
    const int linesBound = HttpResponseReader::maxHeaders;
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
        {"length cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", true, State::Failed, 0, {}, cutShort},
        {"chunks cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab", true, State::Failed, 0, {},
         cutShort},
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
         headTooLarge},
        {"header lines of 16 KiB without end",
         "HTTP/1.1 200 OK\r\n" + ("X: " + QByteArray(16 * 1024, 'h') + "\r\n").repeated(5), false, State::Failed, 0,
         {}, headTooLarge},
        {"interim heads without end", interimHead.repeated(3000), false, State::Failed, 0, {}, headTooLarge},
        {"interim heads in bare line feeds without end", QByteArray("HTTP/1.1 100 Continue\n\n").repeated(3000), false,
         State::Failed, 0, {}, headTooLarge},
        {"heads of a reply as long as the bound", headsOfBytes(headBound), false, State::Done, 200, "ok", 0},
        {"heads of a reply a byte over the bound", headsOfBytes(headBound + 1), false, State::Failed, 0, {},
         headTooLarge},
        {"header lines of a reply as many as the bound", headsOfLines(linesBound / 2, linesBound - linesBound / 2 - 1),
         false, State::Done, 200, "ok", 0},
        {"header lines of a reply one over the bound", headsOfLines(linesBound / 2, linesBound - linesBound / 2),
         false, State::Failed, 0, {}, headTooLarge},
    };
}

// finishInput() runs before the state is read, so a body without a length can end at the close.
// ASSERT_EQ returns from this helper on a mismatch and skips the later checks.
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

// Each pass uses a fresh reader, since a reader is left Done or Failed after one reply.
TEST(HttpResponseReader, ReadsWholeAndBytewiseAlike)
{
    // Every answer once in one piece and once a byte at a time, as a slow
    // connection would hand it over.
    for (const ReaderCase &c : readerCases()) {
        HttpResponseReader whole(limit);
        whole.feed(c.input);
        expectCase(c, whole, "whole");

        HttpResponseReader bytewise(limit);
        // Each byte is handed over as its own one-byte view of the loop variable.
        for (const char byte : c.input)
            bytewise.feed(QByteArrayView(&byte, 1));
        expectCase(c, bytewise, "bytewise");
    }
}

// A peer that sends interim heads without end, read as the connection hands
// them over: the reply fails once its heads pass the bound, whatever the
// size of the reads.
TEST(HttpResponseReader, EndlessInterimHeadsFailAtTheHeadBound)
{
    // 4096 × 25 bytes = 102400, i.e. 100 KiB. The reads cycle through it so that the stream never
    // ends.
    const QByteArray stream = interimHead.repeated(4096); // 100 KiB, read again and again
    // The largest read is bigger than the stream, so the inner loop must wrap around it within a
    // single read.
    for (const qsizetype read : {qsizetype(1), qsizetype(7), qsizetype(4096), qsizetype(256 * 1024)}) {
        SCOPED_TRACE(read);
        HttpResponseReader reader(limit);
        qint64 fed = 0;
        // The 1 MiB cap ends the loop for a reader that never fails, and the ASSERT below then
        // reports it.
        for (qsizetype at = 0; !reader.isFinished() && fed < 1024 * 1024; fed += read) {
            QByteArray bytes;
            while (bytes.size() < read) {
                // A read is taken up to the stream's end at most, and at wraps back to the start
                // through the modulo.
                const qsizetype take = qMin(read - bytes.size(), stream.size() - at);
                bytes += stream.sliced(at, take);
                at = (at + take) % stream.size();
            }
            reader.feed(bytes);
            // A single feed may parse only a bounded slice, so resume() runs until no work is
            // left, as the connection would do.
            while (reader.hasMoreWork())
                reader.resume();
        }
        ASSERT_EQ(reader.state(), State::Failed);
        EXPECT_EQ(reader.errorCode(), HttpSocket::headTooLargeError);
        // fed counts whole reads, including the one that failed, so the reader may have been
        // handed up to one read past the bound.
        EXPECT_LE(fed, HttpResponseReader::maxHeadBytes + read) << "bytes taken before the reply was dropped";
    }
}

// The search for a head's end looks at each byte once, however the heads
// come: whole, in small reads, or a byte at a time, in either line end.
TEST(HttpResponseReader, SearchesEachHeadByteOnce)
{
    QByteArray bigHead = "HTTP/1.1 200 OK\r\n";
    // The head grows in lines of over 400 bytes until it passes 60 KiB, far more than one small
    // read.
    for (int i = 0; bigHead.size() < 60 * 1024; ++i)
        bigHead += "X-Header-" + QByteArray::number(i) + ": " + QByteArray(400, 'v') + "\r\n";
    bigHead += "Content-Length: 2\r\n\r\n";
    QByteArray bareHead = bigHead;
    bareHead.replace("\r\n", "\n");
    // 2000 × 25 + 38 = 50038 bytes of heads, most of them interim.
    const QByteArray interimHeads = interimHead.repeated(2000) + finalHead;
    // A line end split across reads, and "\n\r" that does not end the head.
    const QByteArray oddEnds = "HTTP/1.1 200 OK\n\rX: 1\r\n\rContent-Length: 2\n\r\n";
    const struct {
        const char *name;
        QByteArray heads;
    } cases[] = {
        {"a long head", bigHead},
        {"a long head in bare line feeds", bareHead},
        {"many interim heads", interimHeads},
        {"odd line ends", oddEnds},
    };
    for (const auto &c : cases) {
        // Reads of 1, 2 and 7 bytes split the line ends in every way; the last size hands over the
        // whole head at once.
        for (const qsizetype read : {qsizetype(1), qsizetype(2), qsizetype(7), c.heads.size()}) {
            SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(read));
            HttpResponseReader reader(limit);
            const QByteArray input = c.heads + "ok";
            // The last slice is shortened to the bytes that are left.
            for (qsizetype at = 0; at < input.size(); at += read)
                reader.feed(QByteArrayView(input).sliced(at, qMin(read, input.size() - at)));
            ASSERT_EQ(reader.state(), State::Done);
            EXPECT_EQ(reader.takeBody(), QByteArray("ok"));
            // The count must equal the head's length exactly: no byte is searched again when a
            // read ends inside a line end, and the "ok" body is not counted.
            EXPECT_EQ(reader.headBytesSearched(), c.heads.size());
        }
    }
}

TEST(HttpResponseReader, KeepsHeadersInOrderAndFindsThemInAnyCase)
{
    HttpResponseReader reader(limit);
    // The value "  1 " must come back trimmed to "1", and each name keeps its case and its place
    // in the order.
    reader.feed("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nX-A:  1 \r\ncontent-length: 0\r\n\r\n");
    ASSERT_EQ(reader.state(), State::Done);
    const HttpResponseReader::Headers expected{
        {"Content-Type", "text/plain"}, {"X-A", "1"}, {"content-length", "0"}};
    EXPECT_EQ(reader.headers(), expected);
    // Lookup ignores case, and a missing name gives a null array, not just an empty one.
    EXPECT_EQ(reader.header("CONTENT-TYPE"), QByteArray("text/plain"));
    EXPECT_TRUE(reader.header("Missing").isNull());
}

// A flood of tiny chunks arrives in one read: each call parses a bounded
// slice and asks to be called again, and the slices add up to the answer.
TEST(HttpResponseReader, ParsesAFloodOfChunksInBoundedSlices)
{
    // 20000 × 3 = 60000 steps in all.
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
    // If maxStepsPerCall were 1000, it would take at least 60000 / 1000 = 60 calls.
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
        // The default limit is used, not the 64-byte one that the 20000-byte body would pass.
        HttpResponseReader reader(HttpSocket::defaultMaxBodySize);
        reader.feed(c.input);
        ASSERT_TRUE(reader.hasMoreWork()) << "one call parsed every chunk";
        // finishInput() comes while most of the bytes are still unparsed.
        if (c.peerCloses)
            reader.finishInput();
        EXPECT_FALSE(reader.isFinished()) << "the close waits for the bytes before it";
        // The feed counts as the first call.
        int calls = 1;
        while (reader.hasMoreWork()) {
            ASSERT_FALSE(reader.isFinished());
            reader.resume();
            ++calls;
            // The cap on calls stops a resume() that makes no progress from looping forever.
            ASSERT_LE(calls, chunks) << "no progress";
        }
        EXPECT_GE(calls, leastCalls);
        ASSERT_EQ(int(reader.state()), int(c.state));
        if (c.state == State::Done)
            EXPECT_EQ(reader.takeBody(), body);
        else
            EXPECT_EQ(reader.errorCode(), HttpSocket::replyCutShortError);
    }
}

// A close the TLS peer did not announce ends only the bodies that know their
// own end; one that ends with the connection may have been cut anywhere.
TEST(HttpResponseReader, UnannouncedCloseEndsOnlyBodiesThatKnowTheirEnd)
{
    using End = HttpResponseReader::InputEnd;
    // Each case ends its input with one kind of close. An unannounced close must fail a body that
    // runs until the close, but must not fail one that has a length or chunks and is complete.
    const struct {
        const char *name;
        QByteArray input;
        End end;
        State state;
        int error;
    } cases[] = {
        {"no length, announced", "HTTP/1.1 200 OK\r\n\r\nrows", End::Clean, State::Done, 0},
        {"no length, unannounced", "HTTP/1.1 200 OK\r\n\r\nrows", End::Unannounced, State::Failed,
         HttpSocket::replyCutShortError},
        {"no length and no body yet, unannounced", "HTTP/1.1 200 OK\r\n\r\n", End::Unannounced, State::Failed,
         HttpSocket::replyCutShortError},
        {"length, unannounced", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nrows", End::Unannounced, State::Done, 0},
        {"chunked, unannounced", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nrows\r\n0\r\n\r\n",
         End::Unannounced, State::Done, 0},
        {"length cut short, announced", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nrows", End::Clean, State::Failed,
         HttpSocket::replyCutShortError},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HttpResponseReader reader(HttpSocket::defaultMaxBodySize);
        reader.feed(c.input);
        // The close comes after the whole input has been fed and parsed; no resume() is needed for
        // inputs this small.
        reader.finishInput(c.end);
        ASSERT_EQ(int(reader.state()), int(c.state));
        if (c.state == State::Done)
            EXPECT_EQ(reader.takeBody(), QByteArray("rows"));
        else
            EXPECT_EQ(reader.errorCode(), c.error);
    }
}
