#pragma once

#include "platform/TextUtil.h"
#include "polling/ConnectionLog.h"
#include "usage/BackwardLineReader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Reading tuning-record files: one record per line, ten TAB-separated fields
// (channel, kHz, mode, name, location, address, extension, start, end, and
// the empty text after the final TAB). The readers look at the lines from the
// last to the first and take only lines of exactly ten fields; the fields are
// views into the file's bytes, so a walk over a file copies nothing.
namespace TuningRecordWalk {

inline constexpr int fieldCount = 10;
using Fields = std::array<QByteArrayView, fieldCount>;

namespace detail {

// The state of a walk through the current line, right to left.
struct LineScan {
    qsizetype lineEnd = 0;     // one past the line's last byte
    qsizetype tabs[fieldCount - 1] = {}; // TAB positions, last first
    int tabCount = 0;          // TABs seen, up to fieldCount (more count as too many)

    void tab(qsizetype at)
    {
        if (tabCount < fieldCount - 1)
            tabs[tabCount] = at;
        if (tabCount < fieldCount)
            ++tabCount;
    }

    // The line from lineStart to lineEnd is complete: visits it when it has
    // ten fields; false when the walk is to end.
    template <typename Visit>
    bool finish(const char *text, qsizetype lineStart, Visit &visit)
    {
        bool going = true;
        if (tabCount == fieldCount - 1) {
            Fields fields;
            qsizetype right = lineEnd;
            for (int k = 0; k < fieldCount - 1; ++k) {
                fields[static_cast<size_t>(fieldCount - 1 - k)] = QByteArrayView(text + tabs[k] + 1, right - tabs[k] - 1);
                right = tabs[k];
            }
            fields[0] = QByteArrayView(text + lineStart, right - lineStart);
            going = visit(static_cast<const Fields &>(fields));
        }
        lineEnd = lineStart - 1;
        tabCount = 0;
        return going;
    }

    template <typename Visit>
    bool byte(const char *text, qsizetype at, Visit &visit)
    {
        if (text[at] == '\t') {
            tab(at);
            return true;
        }
        if (text[at] == TextUtil::lineEndChar)
            return finish(text, at + 1, visit);
        return true;
    }
};

} // namespace detail

// Calls visit(fields) for every line of exactly ten TAB-separated fields,
// from the last line of the text to the first (the text after a final line
// end counts as a line, an empty one); visit returns false to end the walk.
// One pass from the end over the bytes, sixteen at a time, looking only at
// TABs and line ends.
template <typename Visit>
void walkBackward(QByteArrayView text, Visit &&visit)
{
    const char *data = text.data();
    qsizetype i = text.size();
    detail::LineScan scan;
    scan.lineEnd = i;
#if defined(__SSE2__)
    const __m128i tabs = _mm_set1_epi8('\t');
    const __m128i ends = _mm_set1_epi8(TextUtil::lineEndChar);
    while (i >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i - 16));
        const auto tabMask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, tabs)));
        const auto endMask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, ends)));
        unsigned mask = tabMask | endMask;
        while (mask) {
            const int bit = 31 - __builtin_clz(mask);
            mask &= ~(1u << bit);
            if (endMask & (1u << bit)) {
                if (!scan.finish(data, i - 16 + bit + 1, visit))
                    return;
            } else {
                scan.tab(i - 16 + bit);
            }
        }
        i -= 16;
    }
#endif
    while (i > 0) {
        --i;
        if (!scan.byte(data, i, visit))
            return;
    }
    scan.finish(data, 0, visit);
}

// The numeric value of a field, by the program's one text-to-number rule;
// plain digits (the form the writer uses) are read directly.
inline double fieldNumber(QByteArrayView field)
{
    const qsizetype n = field.size();
    if (n > 0 && n <= 15) {
        qint64 value = 0;
        qsizetype i = 0;
        for (; i < n; ++i) {
            const unsigned digit = static_cast<unsigned char>(field[i]) - '0';
            if (digit > 9)
                break;
            value = value * 10 + digit;
        }
        if (i == n)
            return static_cast<double>(value);
    }
    return TextUtil::toNumber(field);
}

// Calls visitPiece(piece) for every piece of a file read from its end (see
// BackwardLineReader: whole lines, each piece a view that lives until the
// call returns) until it returns false; false when the path is empty or the
// file is missing or unreadable (nothing visited). Lines longer than the
// longest record the program writes are passed over unread and counted in
// *skippedLines, when given.
template <typename VisitPiece>
bool walkFilePieces(const QString &path, VisitPiece &&visitPiece,
                    qint64 chunkBytes = BackwardLineReader::defaultChunkBytes, qint64 *skippedLines = nullptr)
{
    BackwardLineReader reader(path, ConnectionLog::longestRecordBytes, chunkBytes);
    if (skippedLines)
        *skippedLines = 0;
    if (!reader.isOpen())
        return false;
    QByteArrayView piece;
    while (reader.next(piece) && visitPiece(piece)) {
    }
    if (skippedLines)
        *skippedLines = reader.skippedLines();
    return true;
}

// walkBackward over a whole file, read from its end in pieces; false when
// the path is empty or the file is missing or unreadable (nothing visited).
// Lines too long to be records are passed over as by walkFilePieces.
template <typename Visit>
bool walkFileBackward(const QString &path, Visit &&visit,
                      qint64 chunkBytes = BackwardLineReader::defaultChunkBytes, qint64 *skippedLines = nullptr)
{
    return walkFilePieces(
        path,
        [&](QByteArrayView piece) {
            bool going = true;
            walkBackward(piece, [&](const Fields &fields) {
                going = visit(fields);
                return going;
            });
            return going;
        },
        chunkBytes, skippedLines);
}

// The Debug tab's line for the lines of a file passed over as too long.
inline QString skippedLinesNote(const QString &path, qint64 skippedLines)
{
    return QStringLiteral("Skipped %1 %2 of %3: longer than %4 bytes, the longest tuning record")
        .arg(QString::number(skippedLines), skippedLines == 1 ? QStringLiteral("line") : QStringLiteral("lines"),
             path, QString::number(ConnectionLog::longestRecordBytes));
}

} // namespace TuningRecordWalk
