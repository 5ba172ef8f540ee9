#pragma once

#include <QString>

class HttpSocket;

// A download abandoned because its body or its heads grew past their limits
// would otherwise end without a word: the Debug tab says which one it was.
namespace DownloadLimitNote {

// Writes "<what> abandoned: the reply is larger than N MiB" (or, for the
// head-limit error, headText) to the Debug tab of the open main window when
// code is one of the socket's limit errors; any other error is left to the
// caller's own handling.
void noteError(const HttpSocket &socket, int code, const QString &what);

// Writes the line to the Debug tab of the socket's main window, else of the
// open one; none is opened for it.
void noteLine(const HttpSocket &socket, const QString &line);

// The Debug line for a download of the given limit.
QString text(const QString &what, qint64 limitBytes);
// The Debug line for a download whose heads pass the reader's bounds.
QString headText(const QString &what);

} // namespace DownloadLimitNote
