#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The export file: one line per label row, written whole or not at all.
namespace DxLabelExport {

QString fileText(const QList<QStringList> &rows);

// Empty when the file was written, else what went wrong (a full disk, or
// something other than a regular file in its place); an existing file is
// then left as it was.
QString write(const QString &path, const QList<QStringList> &rows);

} // namespace DxLabelExport
