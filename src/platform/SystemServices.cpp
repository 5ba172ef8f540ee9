/*
 * Wraps desktop services behind small free functions. revealFile asks the freedesktop file manager
 * over D-Bus and opens the folder instead when there is no bus or the call fails. osVersion
 * prefers QOperatingSystemVersion and falls back to parsing QSysInfo::productVersion.
 */
#include "platform/SystemServices.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QOperatingSystemVersion>
#include <QSysInfo>
#include <QVersionNumber>

namespace SystemServices {

void openUrl(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

void revealFile(const QString &path, const QDBusConnection &bus)
{
    const QFileInfo file(path);
    const QUrl folder = QUrl::fromLocalFile(file.absolutePath());
    if (!bus.isConnected()) {
        openUrl(folder);
        return;
    }
    const QString fileManager = QStringLiteral("org.freedesktop.FileManager1");
    QDBusMessage call = QDBusMessage::createMethodCall(fileManager, QStringLiteral("/org/freedesktop/FileManager1"),
                                                       fileManager, QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs and a startup id; the startup id is left empty.
    call << QStringList{QUrl::fromLocalFile(file.absoluteFilePath()).toString()} << QString();
    // The watcher is owned by the application, so it outlives this call until the reply arrives.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [folder](QDBusPendingCallWatcher *w) {
        if (w->isError())
            openUrl(folder);
        w->deleteLater();
    });
}

OsVersion osVersion()
{
    const QOperatingSystemVersion current = QOperatingSystemVersion::current();
    // A major version of -1 means the platform is unknown to Qt; a negative minor version is
    // reported as 0.
    if (current.majorVersion() >= 0)
        return {current.majorVersion(), qMax(current.minorVersion(), 0)};
    const QVersionNumber product = QVersionNumber::fromString(QSysInfo::productVersion());
    if (product.isNull())
        return {};
    // A version string such as "12" has no minor part, which QVersionNumber reports as 0.
    return {product.majorVersion(), product.minorVersion()};
}

QString osLetter()
{
#if defined(Q_OS_MACOS)
    return QStringLiteral("M");
#elif defined(Q_OS_WIN)
    return QStringLiteral("W");
#else
    // Every platform other than macOS and Windows reports "L".
    return QStringLiteral("L");
#endif
}

} // namespace SystemServices
