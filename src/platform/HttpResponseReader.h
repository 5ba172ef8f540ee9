#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>

// Reads one HTTP/1.x response from the bytes of a connection, as they come.
//
// The body ends where Content-Length says, with the last chunk of a chunked
// body, or when the peer closes (finishInput) if neither is given. Interim
// 1xx answers are skipped. A head that is not HTTP, a body cut short or a
// body over maxBodySize fails with an error code of QNetworkReply's kind
// (or HttpSocket::bodyTooLargeError).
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

    explicit HttpResponseReader(qint64 maxBodySize);

    void feed(QByteArrayView bytes);
    // The peer has closed the connection: no more bytes will come. Takes
    // effect once the bytes already fed have been parsed.
    void finishInput();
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

private:
    enum class BodyKind { UntilClose, Length, Chunked };
    enum class ChunkStep { Size, Data, DataEnd, Trailer };

    void parse();
    void endInput();
    bool parseHead();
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
    QByteArray m_body;
    BodyKind m_bodyKind = BodyKind::UntilClose;
    qint64 m_remaining = 0;
    ChunkStep m_chunkStep = ChunkStep::Size;
    int m_trailerLines = 0;
    int m_errorCode = 0;
    bool m_moreWork = false;
    bool m_inputEnded = false;
};
