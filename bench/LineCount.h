#pragma once

#include <QFile>
#include <QString>

#include <cstring>
#include <optional>
#include <vector>

// The baseline the record readers are measured against: a file read once in
// large blocks and its lines counted, as wc -l does. Empty when it can't be opened.
inline std::optional<qint64> countLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    static std::vector<char> buffer(256 * 1024);
    qint64 lines = 0;
    qint64 n = 0;
    while ((n = file.read(buffer.data(), qint64(buffer.size()))) > 0) {
        for (const char *p = buffer.data(), *end = p + n;
             (p = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)))); ++p)
            ++lines;
    }
    return lines;
}
