/*
 * Parses one HTTP/1.x reply as a resumable state machine. feed() appends to m_in, and parse()
 * moves the state from Head to Body to Done, consuming from m_inPos so that partly parsed bytes
 * stay buffered between reads. A head is taken only after findHeadEnd has found its blank line;
 * the body is then read by Content-Length, by chunk framing (ChunkStep) or up to finishInput.
 * Every failure goes through fail(), which sets the state to Failed, after which feed, resume and
 * endInput do nothing. parse() stops after maxStepsPerCall steps, and a pending finishInput waits
 * until that backlog is parsed.
 */
#include "platform/HttpResponseReader.h"

#include "platform/HttpSocket.h"

#include <QNetworkReply>

#include <cstring>

namespace {

// A chunk's size line this long is no receiver's answer.
constexpr qsizetype maxHeadLine = 16 * 1024;

// Accepts only ASCII digits after trimming, with no sign, and at most 18 of them, so the value
// stays below 10^18, well inside qint64. For example, " 42 " gives 42, while "4x" and "" give
// false.
bool parseDecimal(QByteArrayView text, qint64 &value)
{
    text = text.trimmed();
    if (text.isEmpty() || text.size() > 18)
        return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// Reads a chunk-size line. Everything from the first ';' on, a chunk extension, is dropped, and at
// most 15 hex digits are kept, so the value stays below 16^15 = 2^60. For example, "1A;name=x"
// gives 26.
bool parseHex(QByteArrayView text, qint64 &value)
{
    const qsizetype extension = text.indexOf(';');
    if (extension >= 0)
        text = text.first(extension);
    text = text.trimmed();
    if (text.isEmpty() || text.size() > 15)
        return false;
    value = 0;
    for (const char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        value = value * 16 + digit;
    }
    return true;
}

} // namespace

HttpResponseReader::HttpResponseReader(qint64 maxBodySize)
    : m_maxBodySize(maxBodySize)
{
}

QByteArray HttpResponseReader::header(QByteArrayView name) const
{
    return headerIn(m_headers, name);
}

QByteArray HttpResponseReader::headerIn(const Headers &headers, QByteArrayView name)
{
    // The search is linear and takes the first match, so with duplicate names the earlier header
    // wins.
    for (const auto &[key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

void HttpResponseReader::feed(QByteArrayView bytes)
{
    // Once the reply is Done or Failed, further bytes are ignored; bytes past a Content-Length
    // body are dropped.
    if (isFinished() || bytes.isEmpty())
        return;
    // Plain bodies go straight to the body; only heads and chunk framing are
    // buffered for parsing.
    if (m_state == State::Body && m_bodyKind != BodyKind::Chunked && m_inPos >= m_in.size()) {
        // This shortcut applies only when nothing earlier still waits in m_in, so body bytes keep
        // their order.
        takePlainBody(bytes);
        return;
    }
    m_in.append(bytes);
    parse();
}

void HttpResponseReader::finishInput(InputEnd end)
{
    m_inputEnded = true;
    m_inputEnd = end;
    // With a backlog still waiting, the end is judged by the parse() call that empties it.
    if (!m_moreWork)
        endInput();
}

void HttpResponseReader::resume()
{
    if (m_moreWork)
        parse();
}

void HttpResponseReader::endInput()
{
    if (isFinished())
        return;
    // A close within a head is an early close. A body read up to the close is whole only on a
    // Clean end. A length or chunked body still being read is cut short.
    if (m_state != State::Body)
        fail(QNetworkReply::RemoteHostClosedError);
    else if (m_bodyKind == BodyKind::UntilClose && m_inputEnd == InputEnd::Clean)
        m_state = State::Done;
    else
        fail(HttpSocket::replyCutShortError);
}

void HttpResponseReader::parse()
{
    // Each pass of the loop is one step: a head, a chunk-size line, the part of a chunk's data
    // that has arrived, a chunk's end or a trailer line.
    m_moreWork = false;
    for (int steps = 0; !isFinished(); ++steps) {
        if (steps == maxStepsPerCall) {
            m_moreWork = true;
            break;
        }
        if (m_state == State::Head) {
            if (!parseHead())
                break;
            continue;
        }
        if (m_bodyKind == BodyKind::Chunked) {
            if (!parseChunked())
                break;
            continue;
        }
        // What came with the head belongs to a plain body.
        const QByteArray rest = m_in.sliced(m_inPos);
        m_in.clear();
        m_inPos = 0;
        takePlainBody(rest);
        break;
    }
    // Consumed bytes are dropped once all of them are consumed, or once more than 64 KiB has been
    // consumed. This keeps m_in from growing without end while not shifting it after every line.
    if (m_inPos > 0 && (m_inPos >= m_in.size() || m_inPos > 64 * 1024)) {
        m_in.remove(0, m_inPos);
        m_inPos = 0;
    }
    // This is where an end that finishInput deferred is finally judged.
    if (m_inputEnded && !m_moreWork)
        endInput();
}

bool HttpResponseReader::takeLine(QByteArray &line)
{
    // A line ends at LF, with an optional CR before it. While no line end has arrived, more than
    // maxHeadLine unread bytes fail the reply.
    const qsizetype end = m_in.indexOf('\n', m_inPos);
    if (end < 0) {
        if (m_in.size() - m_inPos > maxHeadLine)
            fail(QNetworkReply::ProtocolFailure);
        return false;
    }
    qsizetype lineEnd = end;
    if (lineEnd > m_inPos && m_in.at(lineEnd - 1) == '\r')
        --lineEnd;
    line = m_in.sliced(m_inPos, lineEnd - m_inPos);
    m_inPos = end + 1;
    return true;
}

bool HttpResponseReader::parseHead()
{
    // The whole head must be here before any of it is taken.
    const qsizetype allowed = maxHeadBytes - m_headBytes;
    // The amount allowed shrinks with each interim head, so all of a reply's heads share one
    // maxHeadBytes budget.
    const qsizetype end = findHeadEnd(allowed);
    if (end < 0) {
        if (m_in.size() - m_inPos > allowed)
            fail(HttpSocket::headTooLargeError);
        return false;
    }
    m_headBytes += end - m_inPos;

    QByteArray line;
    // This call cannot fail, because findHeadEnd has already found a line feed ahead.
    takeLine(line);
    // "HTTP/1.1 200 OK"
    if (!line.startsWith("HTTP/") || line.size() < 12 || line.at(8) != ' ') {
        fail(QNetworkReply::ProtocolFailure);
        return false;
    }
    qint64 status = 0;
    // The status is the three bytes from index 9. parseDecimal trims them, so "20 " reads as 20
    // and then fails the status < 100 test.
    if (!parseDecimal(QByteArrayView(line).sliced(9, 3), status) || status < 100) {
        fail(QNetworkReply::ProtocolFailure);
        return false;
    }
    m_headers.clear();
    // Header lines run up to the blank line. Each is split at its first colon, so a value may hold
    // colons; a line whose colon is missing or at index 0 fails.
    while (takeLine(line) && !line.isEmpty()) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            fail(QNetworkReply::ProtocolFailure);
            return false;
        }
        // The counter is never reset, so the header lines of interim heads count against
        // maxHeaders as well.
        if (++m_headerLines > maxHeaders) {
            fail(HttpSocket::headTooLargeError);
            return false;
        }
        m_headers.append({line.first(colon).trimmed(), line.sliced(colon + 1).trimmed()});
    }
    m_statusCode = int(status);

    if (status < 200) {
        // An interim answer; the real one follows.
        m_state = State::Head;
        return true;
    }
    m_state = State::Body;
    if (status == 204 || status == 304) {
        m_state = State::Done;
        return true;
    }
    // When both are sent, chunked framing wins over Content-Length. The test is for a substring,
    // so "gzip, chunked" also counts.
    if (header("Transfer-Encoding").toLower().contains("chunked")) {
        m_bodyKind = BodyKind::Chunked;
        m_chunkStep = ChunkStep::Size;
        return true;
    }
    const QByteArray length = header("Content-Length");
    if (length.isNull()) {
        m_bodyKind = BodyKind::UntilClose;
        return true;
    }
    if (!parseDecimal(length, m_remaining)) {
        fail(QNetworkReply::ProtocolFailure);
        return false;
    }
    // A declared length over the limit fails before any byte of the body is read.
    if (m_remaining > m_maxBodySize) {
        fail(HttpSocket::bodyTooLargeError);
        return false;
    }
    m_bodyKind = BodyKind::Length;
    if (m_remaining == 0)
        m_state = State::Done;
    return true;
}

qsizetype HttpResponseReader::findHeadEnd(qsizetype allowed)
{
    // One pass for the first blank line in either form ("\n\n", "\n\r\n"),
    // taken up where the last call left off, and never past what the head
    // may take.
    const char *const data = m_in.constData();
    // The scan never goes past the head's remaining budget, and it resumes m_headSearched bytes
    // past m_inPos. For example, in "A\r\n\r\n" memchr finds the LF at index 2, the following '\r'
    // moves the state to AfterLineFeedReturn, and the LF at index 4 gives end = 5, just past the
    // blank line.
    const qsizetype stop = qMin(m_in.size(), m_inPos + allowed);
    const qsizetype from = m_inPos + m_headSearched;
    qsizetype at = from;
    qsizetype end = -1;
    while (at < stop && end < 0) {
        if (m_headScan == HeadScan::InLine) {
            const auto *lineFeed = static_cast<const char *>(std::memchr(data + at, '\n', size_t(stop - at)));
            at = lineFeed ? lineFeed - data + 1 : stop;
            if (lineFeed)
                m_headScan = HeadScan::AfterLineFeed;
            continue;
        }
        const char byte = data[at++];
        if (byte == '\n')
            end = at;
        else if (byte == '\r' && m_headScan == HeadScan::AfterLineFeed)
            m_headScan = HeadScan::AfterLineFeedReturn;
        else
            m_headScan = HeadScan::InLine;
    }
    m_headBytesSearched += at - from;
    m_headSearched = at - m_inPos;
    // The scan state is reset so that the head after an interim one is searched from its own
    // start.
    if (end >= 0) {
        m_headSearched = 0;
        m_headScan = HeadScan::InLine;
    }
    return end;
}

bool HttpResponseReader::parseChunked()
{
    QByteArray line;
    switch (m_chunkStep) {
    case ChunkStep::Size:
        if (!takeLine(line))
            return false;
        if (!parseHex(line, m_remaining)) {
            fail(QNetworkReply::ProtocolFailure);
            return false;
        }
        // The limit is checked on the size line, so a chunk that would exceed it fails before its
        // data arrives.
        if (m_body.size() + m_remaining > m_maxBodySize) {
            fail(HttpSocket::bodyTooLargeError);
            return false;
        }
        // A chunk of size zero is the last one; trailer lines follow it.
        m_chunkStep = m_remaining == 0 ? ChunkStep::Trailer : ChunkStep::Data;
        return true;
    case ChunkStep::Data: {
        // Takes as much of the chunk as has arrived; m_remaining counts down, and the rest waits
        // for the next feed.
        const qsizetype take = qsizetype(qMin<qint64>(m_in.size() - m_inPos, m_remaining));
        if (take == 0)
            return false;
        appendBody(QByteArrayView(m_in).sliced(m_inPos, take));
        m_inPos += take;
        m_remaining -= take;
        if (m_remaining == 0)
            m_chunkStep = ChunkStep::DataEnd;
        return true;
    }
    case ChunkStep::DataEnd:
        if (!takeLine(line))
            return false;
        // The line after a chunk's data must be empty, since it is only the CRLF.
        if (!line.isEmpty()) {
            fail(QNetworkReply::ProtocolFailure);
            return false;
        }
        m_chunkStep = ChunkStep::Size;
        return true;
    case ChunkStep::Trailer:
        if (!takeLine(line))
            return false;
        // Trailer lines are read and dropped, and the empty line ends the reply.
        if (line.isEmpty())
            m_state = State::Done;
        else if (++m_trailerLines > maxHeaders)
            // Trailer lines add nothing to the body, so its limit never ends them.
            fail(QNetworkReply::ProtocolFailure);
        return true;
    }
    return false;
}

void HttpResponseReader::takePlainBody(QByteArrayView bytes)
{
    if (m_bodyKind == BodyKind::UntilClose) {
        appendBody(bytes);
        return;
    }
    // Bytes past Content-Length are dropped. The reply is Done only if the append stayed within
    // the limit.
    const qsizetype take = qsizetype(qMin<qint64>(bytes.size(), m_remaining));
    m_remaining -= take;
    if (appendBody(bytes.first(take)) && m_remaining == 0)
        m_state = State::Done;
}

bool HttpResponseReader::appendBody(QByteArrayView bytes)
{
    // Every body path passes through here, so the limit also holds for bodies without a length.
    if (m_body.size() + bytes.size() > m_maxBodySize) {
        fail(HttpSocket::bodyTooLargeError);
        return false;
    }
    m_body.append(bytes);
    return true;
}

void HttpResponseReader::fail(int code)
{
    // The buffers and the body are cleared, while the status code and headers stay. m_moreWork is
    // cleared too, so callers stop calling resume().
    m_state = State::Failed;
    m_moreWork = false;
    m_errorCode = code;
    m_body.clear();
    m_in.clear();
    m_inPos = 0;
    m_headSearched = 0;
    m_headScan = HeadScan::InLine;
}
