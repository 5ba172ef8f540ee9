#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <vector>

// Reads a text file from its end toward its start in pieces of whole lines,
// through one reused buffer: a year of tuning records is walked without
// holding the file in memory or copying a line. A line longer than the
// longest one wanted is passed over unread, so the buffer never holds more
// than a chunk and the longest line wanted, however long the file's lines.
class BackwardLineReader
{
public:
    static constexpr qint64 defaultChunkBytes = 256 * 1024;

    explicit BackwardLineReader(const QString &path, qint64 longestLine, qint64 chunkBytes = defaultChunkBytes);

    // False when the file is missing, is not a regular file or cannot be read.
    bool isOpen() const { return m_open; }

    // The next piece, nearer the file's start than the last one: whole lines
    // of at most longestLine bytes joined by line ends (no line end at its
    // start or end, so splitting it at line ends gives exactly those lines).
    // False at the start of the file, or when reading fails. The view lives
    // until the next call.
    bool next(QByteArrayView &piece);

    // The lines longer than longestLine passed over so far.
    qint64 skippedLines() const { return m_skipped; }

private:
    bool readChunk(qint64 n);
    qsizetype withoutLongLines(char *lines, qsizetype length);
    void skipCarriedLine();

    QFile m_file;
    bool m_open = false;
    bool m_done = false;
    qint64 m_position = 0;     // the file offset before which nothing has been read
    qint64 m_longestLine;
    qint64 m_chunkBytes;
    std::vector<char> m_buffer;
    qsizetype m_carry = 0;     // bytes at the buffer's front: the start of a line read earlier
    bool m_skipping = false;   // the bytes before m_position end a line being passed over
    qint64 m_skipped = 0;
};
