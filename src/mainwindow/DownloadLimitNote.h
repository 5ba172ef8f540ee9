#pragma once

#include <QString>

class HttpSocket;

// A download that failed for a reason the user can do something about, and
// that would otherwise end without a word, says so on the Debug tab: its
// body or heads grew past their limits, its address is no web address, the
// server's certificate or TLS handshake was not accepted, or it was
// redirected from https to http, or its reply's body was cut short.
// Every such line is written here.
namespace DownloadLimitNote {

// Writes the line for code to the Debug tab of the open main window when
// code is one of those causes; any other error is left to the caller's own
// handling.
void noteError(const HttpSocket &socket, int code, const QString &what);

// Writes the line to the Debug tab of the socket's main window, else of the
// open one; none is opened for it.
void noteLine(const HttpSocket &socket, const QString &line);

// The Debug line for a download of the given limit.
QString text(const QString &what, qint64 limitBytes);
// The Debug line for a download whose heads pass the reader's bounds.
QString headText(const QString &what);
// The Debug line for a download whose secure connection failed; detail is
// the TLS library's reason (HttpSocket::errorDetail).
QString tlsText(const QString &what, const QString &detail);
// The Debug line for a request whose address (url, as given) makes no web
// address.
QString invalidUrlText(const QString &what, const QString &url);
// The Debug line for a download redirected from https to http.
QString insecureRedirectText(const QString &what);
// The Debug line for a download whose reply was cut short
// (HttpSocket::replyCutShortError).
QString cutShortText(const QString &what);

} // namespace DownloadLimitNote
