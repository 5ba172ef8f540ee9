#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>

// Reads one HTTP/1.x response from the bytes of a connection, as they come.
//
// The body ends where Content-Length says, with the last chunk of a chunked
// body, or when the peer closes (finishInput) if neither is given. Over TLS
// a close is only the end of such a body when the peer said so first (the
// TLS close_notify); a bare TCP close may be anyone's cut, so that body
// fails as cut short (HttpSocket::replyCutShortError) rather than being
// taken whole (RFC 9112 section 9.8). Interim
// 1xx answers are skipped, but their heads count against the reply's head
// bounds, so a peer that sends them without end is dropped like one whose
// head never ends (HttpSocket::headTooLargeError). A head that is not HTTP,
// a close before the head's end or a body over maxBodySize fails with an
// error code of QNetworkReply's kind (or HttpSocket::bodyTooLargeError); a
// body cut short before its end with HttpSocket::replyCutShortError.
//
// The search for a head's end goes over each byte once, however the head
// is split into reads.
//
// Each call does at most maxStepsPerCall steps of parsing (a head, a chunk's
// size line, its data, its end), so a peer that sends a flood of tiny chunks
// cannot hold the event loop: when hasMoreWork() says so after a call, the
// caller calls resume() later, from its event loop, until it says no.
class HttpResponseReader
{
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    enum class State { Head, Body, Done, Failed };

    // A receiver's chunked answer has a few chunks of kilobytes; even 8 MiB
    // in 4 KiB chunks is about 6000 steps, parsed in two calls.
    static constexpr int maxStepsPerCall = 4096;
    // The heads of one reply, interim ones included, in bytes and in header
    // lines. A receiver's head is a few hundred bytes and a dozen lines.
    static constexpr qsizetype maxHeadBytes = 64 * 1024;
    static constexpr int maxHeaders = 200;

    explicit HttpResponseReader(qint64 maxBodySize);

    void feed(QByteArrayView bytes);
    // How the connection ended: Clean is a plain TCP close, or over TLS one
    // the peer announced (close_notify); Unannounced is a TLS connection
    // closed under it.
    enum class InputEnd { Clean, Unannounced };
    // No more bytes will come: the peer has closed the connection, or over
    // TLS said it has sent everything (close_notify). Takes effect once the
    // bytes already fed have been parsed.
    void finishInput(InputEnd end = InputEnd::Clean);
    // Bytes fed earlier are still waiting to be parsed.
    bool hasMoreWork() const { return m_moreWork; }
    // Parses the next slice of what is waiting.
    void resume();

    State state() const { return m_state; }
    bool isFinished() const { return m_state == State::Done || m_state == State::Failed; }
    int statusCode() const { return m_statusCode; }
    const Headers &headers() const { return m_headers; }
    QByteArray takeBody() { return std::exchange(m_body, {}); }
    int errorCode() const { return m_errorCode; }
    // The value of the first header of that name (any letter case).
    QByteArray header(QByteArrayView name) const;
    static QByteArray headerIn(const Headers &headers, QByteArrayView name);
    // Bytes looked at so far while searching for the ends of this reply's
    // heads: each byte at most once.
    qint64 headBytesSearched() const { return m_headBytesSearched; }

private:
    enum class BodyKind { UntilClose, Length, Chunked };
    enum class ChunkStep { Size, Data, DataEnd, Trailer };
    // Where the search for the blank line that ends a head stands.
    enum class HeadScan { InLine, AfterLineFeed, AfterLineFeedReturn };

    void parse();
    void endInput();
    bool parseHead();
    qsizetype findHeadEnd(qsizetype allowed);
    bool parseChunked();
    bool takeLine(QByteArray &line);
    // Bytes of a body with a length or ending at the close.
    void takePlainBody(QByteArrayView bytes);
    bool appendBody(QByteArrayView bytes);
    void fail(int code);

    qint64 m_maxBodySize;
    State m_state = State::Head;
    QByteArray m_in;
    qsizetype m_inPos = 0;
    int m_statusCode = 0;
    Headers m_headers;
    // Of this reply's heads taken so far.
    qsizetype m_headBytes = 0;
    int m_headerLines = 0;
    // The search for the current head's end: how far past m_inPos it got.
    qsizetype m_headSearched = 0;
    HeadScan m_headScan = HeadScan::InLine;
    qint64 m_headBytesSearched = 0;
    QByteArray m_body;
    BodyKind m_bodyKind = BodyKind::UntilClose;
    qint64 m_remaining = 0;
    ChunkStep m_chunkStep = ChunkStep::Size;
    int m_trailerLines = 0;
    int m_errorCode = 0;
    bool m_moreWork = false;
    bool m_inputEnded = false;
    InputEnd m_inputEnd = InputEnd::Clean;
};
