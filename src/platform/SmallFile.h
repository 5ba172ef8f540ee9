#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace SmallFile {

// The whole of a regular file of at most maxBytes. nullopt when the file is
// missing, is not a regular file (a folder, or a pipe that would block), is
// larger, or cannot be read. One open when the file is missing, so that a
// file asked for on every poll costs next to nothing while it is absent.
std::optional<QByteArray> read(const QString &path, qint64 maxBytes);

} // namespace SmallFile
