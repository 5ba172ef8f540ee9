#include "usage/BackwardLineReader.h"

#include "platform/TextUtil.h"
#include "platform/UserFile.h"

#include <cstring>

BackwardLineReader::BackwardLineReader(const QString &path, qint64 chunkBytes)
    : m_file(path)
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
        const auto needed = static_cast<size_t>(n + m_carry);
        if (m_buffer.size() < needed)
            m_buffer.resize(needed);
        std::memmove(m_buffer.data() + n, m_buffer.data(), static_cast<size_t>(m_carry));
        m_position -= n;
        if (!m_file.seek(m_position) || m_file.read(m_buffer.data(), n) != n) {
            m_done = true;
            return false;
        }
        const qsizetype length = n + m_carry;
        if (m_position == 0) {
            m_done = true;
            piece = QByteArrayView(m_buffer.data(), length);
            return true;
        }
        // The text before the first line end may continue in the bytes
        // before this chunk; it stays at the buffer's front for the next call.
        const auto *first = static_cast<const char *>(std::memchr(m_buffer.data(), TextUtil::lineEndChar, n));
        if (!first) {
            m_carry = length;
            continue;
        }
        m_carry = first - m_buffer.data();
        piece = QByteArrayView(first + 1, length - m_carry - 1);
        return true;
    }
    return false;
}
