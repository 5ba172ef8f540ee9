/*
 * Builds the Debug lines for downloads that failed for one of a few causes and writes them to a
 * main window. noteError picks the builder for a code and feeds it the socket's limit, TLS detail
 * or requested address; codes outside its cases write nothing. noteLine looks for a Window1 up the
 * socket's parent chain, then among the top-level widgets, and drops the line when it finds none.
 */
#include "mainwindow/DownloadLimitNote.h"

#include "mainwindow/Window1.h"
#include "platform/HttpResponseReader.h"
#include "platform/HttpSocket.h"

#include <QApplication>
#include <QNetworkReply>

namespace DownloadLimitNote {

QString text(const QString &what, qint64 limitBytes)
{
    // Example: 10,485,760 bytes is 10.0 MiB and prints as "10"; 1,572,864 prints as "1.5". The 'g'
    // format shows at most six significant digits and no trailing zeros.
    const double mebibytes = static_cast<double>(limitBytes) / (1024.0 * 1024.0);
    return what + QStringLiteral(" abandoned: the reply is larger than ")
        + QString::number(mebibytes, 'g', 6) + QStringLiteral(" MiB");
}

QString headText(const QString &what)
{
    // Both bounds are the reader's constants. The byte bound is divided by 1024 as an integer, so
    // it shows rounded down to whole KiB.
    return what + QStringLiteral(" abandoned: the reply's head is longer than %1 KiB or %2 header lines")
                      .arg(HttpResponseReader::maxHeadBytes / 1024)
                      .arg(HttpResponseReader::maxHeaders);
}

QString tlsText(const QString &what, const QString &detail)
{
    return what + QStringLiteral(" failed: no secure connection: ") + detail;
}

QString invalidUrlText(const QString &what, const QString &url)
{
    return what + QStringLiteral(" failed: \"") + url + QStringLiteral("\" is not a web address");
}

QString insecureRedirectText(const QString &what)
{
    return what + QStringLiteral(" failed: redirected from https to http, which is not followed");
}

QString cutShortText(const QString &what)
{
    return what + QStringLiteral(" failed: the reply was cut short: the connection ended before the whole body came");
}

void noteError(const HttpSocket &socket, int code, const QString &what)
{
    switch (code) {
    case HttpSocket::bodyTooLargeError:
        noteLine(socket, text(what, socket.maxBodySize()));
        break;
    case HttpSocket::headTooLargeError:
        noteLine(socket, headText(what));
        break;
    case QNetworkReply::SslHandshakeFailedError:
        noteLine(socket, tlsText(what, socket.errorDetail()));
        break;
    case HttpSocket::invalidUrlError:
        noteLine(socket, invalidUrlText(what, socket.requestedUrl()));
        break;
    case QNetworkReply::InsecureRedirectError:
        noteLine(socket, insecureRedirectText(what));
        break;
    case HttpSocket::replyCutShortError:
        noteLine(socket, cutShortText(what));
        break;
    default:
        break;
    }
}

void noteLine(const HttpSocket &socket, const QString &line)
{
    // The main window the socket belongs to, else the open one. Looked up,
    // not created: a download that ends after the main window has closed
    // must not open it again.
    Window1 *window = nullptr;
    for (QObject *owner = socket.parent(); owner && !window; owner = owner->parent())
        window = qobject_cast<Window1 *>(owner);
    // Reached only when the parent chain held no Window1; the first one found among the top-level
    // widgets is taken.
    const QWidgetList topLevel = QApplication::topLevelWidgets();
    for (auto it = topLevel.cbegin(); it != topLevel.cend() && !window; ++it)
        window = qobject_cast<Window1 *>(*it);
    if (window)
        window->AppendDebugLine(line);
}

} // namespace DownloadLimitNote
