#include "usage/BackwardLineReader.h"

#include "platform/TextUtil.h"
#include "platform/UserFile.h"

#include <cstring>

BackwardLineReader::BackwardLineReader(const QString &path, qint64 longestLine, qint64 chunkBytes)
    : m_file(path)
    , m_longestLine(qMax<qint64>(longestLine, 0))
    , m_chunkBytes(qMax<qint64>(chunkBytes, 1))
{
    // A pipe or a device in the file's place is refused, never waited on.
    UserFile::Opened opened = UserFile::openForReading(path);
    m_open = opened.file.isOpen()
        && m_file.open(opened.file.get(), QIODevice::ReadOnly | QIODevice::Unbuffered,
                       QFileDevice::AutoCloseHandle);
    if (m_open)
        opened.file.release(); // m_file closes it now
    m_position = m_open ? m_file.size() : 0;
}

bool BackwardLineReader::next(QByteArrayView &piece)
{
    while (m_open && !m_done) {
        if (m_position == 0) { // an empty file: one empty line
            m_done = true;
            piece = QByteArrayView(m_buffer.data(), m_carry);
            return true;
        }
        // A line longer than a chunk makes the chunks grow, so it is read in
        // few steps and its bytes are moved only a few times.
        if (m_carry > m_chunkBytes / 2)
            m_chunkBytes *= 2;
        const qint64 n = qMin(m_chunkBytes, m_position);
        if (!readChunk(n)) {
            m_done = true;
            return false;
        }
        char *text = m_buffer.data();
        qsizetype length = n + m_carry;
        qsizetype searched = n; // the carried bytes hold no line end
        if (m_skipping) {
            // The line passed over begins after the chunk's last line end;
            // the lines before that end are read as usual.
            const auto *end = static_cast<const char *>(memrchr(text, TextUtil::lineEndChar, static_cast<size_t>(n)));
            if (!end) {
                m_done = m_position == 0;
                continue;
            }
            m_skipping = false;
            length = searched = end - text;
        }
        qsizetype start = 0;
        if (m_position == 0) {
            m_done = true;
        } else {
            // The text before the first line end may continue in the bytes
            // before this chunk; it stays at the buffer's front for the next
            // call, unless it is already too long to keep.
            const auto *first =
                static_cast<const char *>(std::memchr(text, TextUtil::lineEndChar, static_cast<size_t>(searched)));
            m_carry = first ? first - text : length;
            if (m_carry > m_longestLine)
                skipCarriedLine();
            if (!first)
                continue;
            start = first - text + 1;
        }
        const qsizetype kept = withoutLongLines(text + start, length - start);
        if (kept < 0)
            continue;
        piece = QByteArrayView(text + start, kept);
        return true;
    }
    return false;
}

bool BackwardLineReader::readChunk(qint64 n)
{
    const auto needed = static_cast<size_t>(n + m_carry);
    if (m_buffer.size() < needed) {
        // Room at once for a chunk and the longest line: the buffer is then
        // not made anew as the carried part grows, and never grows past it.
        m_buffer.reserve(qMax(needed, static_cast<size_t>(m_chunkBytes + m_longestLine)));
        m_buffer.resize(needed);
    }
    // The carried start of a line moves behind the chunk read before it.
    std::memmove(m_buffer.data() + n, m_buffer.data(), static_cast<size_t>(m_carry));
    m_position -= n;
    return m_file.seek(m_position) && m_file.read(m_buffer.data(), n) == n;
}

void BackwardLineReader::skipCarriedLine()
{
    ++m_skipped;
    m_carry = 0;
    m_skipping = true;
}

// Takes the lines longer than m_longestLine out of the lines that fill
// `length` bytes, moving the later ones forward (each byte at most once);
// returns the length left, or -1 when no line is left.
qsizetype BackwardLineReader::withoutLongLines(char *lines, qsizetype length)
{
    const qsizetype window = m_longestLine + 1; // a line that fits ends within it
    qsizetype kept = 0;                         // the lines kept, at the front, each with its line end
    qsizetype from = 0;                         // the start of the next line looked at
    const auto keepUpTo = [&](qsizetype end) {
        if (kept != from)
            std::memmove(lines + kept, lines + from, static_cast<size_t>(end - from));
        kept += end - from;
        from = end;
    };
    while (length - from > m_longestLine) {
        const auto *end =
            static_cast<const char *>(memrchr(lines + from, TextUtil::lineEndChar, static_cast<size_t>(window)));
        if (end) {
            keepUpTo(end - lines + 1);
            continue;
        }
        ++m_skipped;
        const auto *after = static_cast<const char *>(
            std::memchr(lines + from + window, TextUtil::lineEndChar, static_cast<size_t>(length - from - window)));
        if (!after) // the last line goes, and the line end before it
            return kept > 0 ? kept - 1 : -1;
        from = after - lines + 1;
    }
    keepUpTo(length);
    return kept;
}
