/*
 * A GoogleTest listener that takes a snapshot of process-wide state when each test starts and
 * another when it ends. current gathers the windows, settings, environment, locale, outside
 * addresses, folders and their files, current folder, cursor, notifier, TLS trust, name-lookup
 * replacements and open TCP sockets. leftBehind turns the differences into one failure message
 * each, and putBack then restores the starting state, so one test's leftovers neither leak into
 * the next test nor hide its failures.
 */
#include "support/LeftBehindCheck.h"

#include "app/App.h"
#include "app/PrefsFile.h"
#include "dxlabels/KiwiListClass.h"
#include "mainwindow/Window1.h"
#include "platform/ConnectionRace.h"
#include "platform/Folders.h"
#include "platform/HostLookup.h"
#include "platform/TlsModule.h"
#include "platform/TlsThreads.h"
#include "support/OpenTcpSockets.h"
#include "support/RecordingNotifier.h"
#include "support/SettingsReset.h"
#include "support/TestRunAddresses.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcessEnvironment>

#include <ctime>

namespace {

// The same list feeds both the folder comparison and the file scan, so a test that moves a folder
// is reported and the files under the new path are scanned as well.
const QStringList watchedFolders()
{
    return {Folders::programFolder(), Folders::documentsFolder(), Folders::preferencesFolder(),
            Folders::applicationDataFolder()};
}

// Lists directories as well as files, hidden and system entries included, recursively; folders
// that are not set are skipped.
QStringList filesIn(const QStringList &folders)
{
    QStringList files;
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    files.sort();
    return files;
}

// No value means connections use the system's certificate store.
QString describeTrust(const std::optional<QByteArray> &trustedForTesting)
{
    return trustedForTesting ? QStringLiteral("a test's certificate authorities") : QStringLiteral("the system's store");
}

// A TCP socket as the check names it: "local listening" or "local to remote".
QString describe(const TcpSocketEntry &socket)
{
    return QString::fromLatin1(socket.local + (socket.listening ? " listening" : " to " + socket.remote));
}

// The title is cut to 80 characters to keep the failure line short.
QString describe(const QWidget *window)
{
    return QStringLiteral("%1 \"%2\" titled \"%3\"")
        .arg(QString::fromLatin1(window->metaObject()->className()), window->objectName(),
             window->windowTitle().left(80));
}

// Works on "NAME=value" lines and names each variable once, whether it was added, changed or
// removed. With before "A=1\nB=2" and after "A=3\nC=4", the result is A, C, B.
QStringList changedVariables(const QString &before, const QString &after)
{
    const QStringList was = before.split(QLatin1Char('\n'));
    const QStringList is = after.split(QLatin1Char('\n'));
    QStringList changed;
    for (const QString &entry : is) {
        if (!was.contains(entry))
            changed << entry.section(QLatin1Char('='), 0, 0);
    }
    for (const QString &entry : was) {
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        if (!is.contains(entry) && !changed.contains(name))
            changed << name;
    }
    return changed;
}

// Everything after the first '=' is the value, so "X=a=b" gives "a=b"; an unset name gives an
// empty string.
QString valueIn(const QString &environment, const QString &name)
{
    for (const QString &entry : environment.split(QLatin1Char('\n'))) {
        if (entry.section(QLatin1Char('='), 0, 0) == name)
            return entry.section(QLatin1Char('='), 1);
    }
    return {};
}

// Tells a variable that is set but empty ("X=") apart from one that is unset, which valueIn's
// empty result cannot.
bool isSetIn(const QString &environment, const QString &name)
{
    const QString prefix = name + QLatin1Char('=');
    const QStringList entries = environment.split(QLatin1Char('\n'));
    return std::any_of(entries.begin(), entries.end(), [&](const QString &e) { return e.startsWith(prefix); });
}

} // namespace

LeftBehindCheck::State LeftBehindCheck::current()
{
    State state;
    // Kept as QPointer, so windows deleted during the test read as null later.
    for (QWidget *window : QApplication::topLevelWidgets())
        state.windows << window;
    const App &settings = app();
    state.settings = PrefsFile::encode(settings);
    // Appending these values makes any change to them, or the creation or removal of the
    // preferences file, count as a settings change.
    state.settings += QByteArray::number(settings.receiverArrayLength()) + ' '
                      + QByteArray::number(settings.numberOfKiwiSDR) + ' '
                      + QByteArray::number(QFile::exists(PrefsFile::path()));
    QStringList environment = QProcessEnvironment::systemEnvironment().toStringList();
    environment.sort();
    state.environment = environment.join(QLatin1Char('\n'));
    state.locale = QLocale();
    state.addresses = KiwiListClass::directoryUrl() + QLatin1Char(' ') + settings.versionServer;
    const QHash<QHostAddress, quint16> routes = ConnectionRace::routesForTesting();
    for (auto route = routes.cbegin(); route != routes.cend(); ++route)
        state.addresses += QStringLiteral(" %1 routed to port %2").arg(route.key().toString()).arg(route.value());
    state.folders = watchedFolders().join(QLatin1Char(' '));
    state.files = filesIn(watchedFolders());
    state.currentFolder = QDir::currentPath();
    state.overrideCursor = QGuiApplication::overrideCursor() != nullptr;
    // The notifier's dynamic type shows whether the recording notifier is still the one installed.
    state.recordingNotifier = dynamic_cast<RecordingNotifier *>(&app().notifier()) != nullptr;
    state.trustedForTesting = TlsModule::trustedForTesting();
    state.lookupResolverReplaced = HostLookup::resolverReplaced();
    state.lookupClockReplaced = HostLookup::clockReplaced();
    // Only this process's sockets that appear in the machine's TCP table are kept, which leaves
    // out other socket kinds; just their inodes are stored, and they are described when a leftover
    // is reported.
    const QHash<quint64, TcpSocketEntry> tcp = tcpSocketsOfTheMachine();
    for (const quint64 inode : socketInodesOfThisProcess()) {
        if (tcp.contains(inode))
            state.tcpSockets.insert(inode);
    }
    return state;
}

// Only new windows, files, cursors and sockets count as leftovers; files the test removed are not
// reported.
QStringList LeftBehindCheck::leftBehind(const State &before, const State &after)
{
    QStringList found;
    for (const QPointer<QWidget> &window : after.windows) {
        if (!window)
            continue;
        if (window->isVisible())
            found << QStringLiteral("a window still shown: ") + describe(window);
        else if (qobject_cast<const Window1 *>(window.data()))
            found << QStringLiteral("a main window still open (hidden), polling: ") + describe(window);
    }
    if (after.settings != before.settings)
        found << QStringLiteral("the settings (or the preferences file) changed");
    for (const QString &name : changedVariables(before.environment, after.environment))
        found << QStringLiteral("the environment variable %1 changed").arg(name);
    if (after.locale != before.locale)
        found << QStringLiteral("the default locale is %1, was %2").arg(after.locale.name(), before.locale.name());
    if (after.addresses != before.addresses)
        found << QStringLiteral("the outside addresses are %1, were %2").arg(after.addresses, before.addresses);
    if (after.folders != before.folders)
        found << QStringLiteral("the program's folders are %1, were %2").arg(after.folders, before.folders);
    for (const QString &file : after.files) {
        if (!before.files.contains(file))
            found << QStringLiteral("a file left: ") + file;
    }
    if (after.currentFolder != before.currentFolder)
        found << QStringLiteral("the current folder is %1, was %2").arg(after.currentFolder, before.currentFolder);
    if (after.overrideCursor && !before.overrideCursor)
        found << QStringLiteral("an override cursor still set");
    if (!after.recordingNotifier && before.recordingNotifier)
        found << QStringLiteral("a notifier other than the recording one in place");
    if (after.trustedForTesting != before.trustedForTesting)
        found << QStringLiteral("what https connections trust changed (%1, was %2)")
                     .arg(describeTrust(after.trustedForTesting), describeTrust(before.trustedForTesting));
    if (after.lookupResolverReplaced && !before.lookupResolverReplaced)
        found << QStringLiteral("a test's name resolver still in place");
    if (after.lookupClockReplaced && !before.lookupClockReplaced)
        found << QStringLiteral("a test's clock still ageing the kept name lookups");
    // The table is read again so that a leftover socket is described in its state now, or marked
    // as closed if its inode has vanished.
    const QHash<quint64, TcpSocketEntry> tcp = tcpSocketsOfTheMachine();
    for (const quint64 inode : after.tcpSockets) {
        if (before.tcpSockets.contains(inode))
            continue;
        const auto socket = tcp.constFind(inode);
        found << QStringLiteral("a TCP socket still open: ")
                + (socket == tcp.cend() ? QStringLiteral("(closed since)") : describe(*socket));
    }
    return found;
}

void LeftBehindCheck::putBack(const State &before, const State &after)
{
    // Main windows are deleted even when hidden; other windows are only closed, and only if they
    // are shown.
    for (const QPointer<QWidget> &window : after.windows) {
        if (window && qobject_cast<const Window1 *>(window.data()))
            delete window.data();
        else if (window && window->isVisible())
            window->close();
    }
    for (const QString &name : changedVariables(before.environment, after.environment)) {
        // A variable the test added is unset; one it changed or removed gets its old value back.
        if (isSetIn(before.environment, name))
            qputenv(qPrintable(name), valueIn(before.environment, name).toLocal8Bit());
        else
            qunsetenv(qPrintable(name));
    }
    // tzset makes the C library's time functions read the restored TZ.
    tzset();
    QLocale::setDefault(before.locale);
    // The addresses are reset to the run's fixed test values rather than to the snapshot, and all
    // routes are cleared.
    KiwiListClass::setDirectoryUrlForTesting(TestRunAddresses::directoryUrl);
    app().versionServer = TestRunAddresses::versionServer;
    ConnectionRace::setRoutesForTesting({});
    QDir::setCurrent(before.currentFolder);
    // Override cursors form a stack, so each level is restored until none remains.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    if (!after.recordingNotifier)
        installRecordingNotifier();
    if (after.trustedForTesting != before.trustedForTesting)
        TlsModule::setTrustedForTesting(before.trustedForTesting);
    if (after.lookupResolverReplaced && !before.lookupResolverReplaced)
        HostLookup::setResolverForTesting({});
    if (after.lookupClockReplaced && !before.lookupClockReplaced)
        HostLookup::setClockForTesting({});
    // A new directory is removed together with its contents.
    for (const QString &file : after.files) {
        if (!before.files.contains(file)) {
            if (QFileInfo(file).isDir())
                QDir(file).removeRecursively();
            else
                QFile::remove(file);
        }
    }
    // Settings are reset last, after files such as the preferences file have been removed.
    resetSettings();
}

void LeftBehindCheck::OnTestStart(const ::testing::TestInfo &)
{
    // The snapshot is kept until OnTestEnd compares against it.
    m_before = current();
}

void LeftBehindCheck::OnTestEnd(const ::testing::TestInfo &)
{
    // Objects the test let go of with deleteLater are gone once the events
    // that delete them have run, here and on the TLS threads, where the
    // https exchanges close their sockets.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Drains the TLS threads' pending work, so sockets that close there are gone before the
    // snapshot.
    TlsThreads::drain();
    const State after = current();
    const QStringList found = leftBehind(m_before, after);
    for (const QString &thing : found)
        ADD_FAILURE() << "The test left behind " << thing.toStdString();
    // Whatever it was, the next test starts without it.
    putBack(m_before, after);
    // The ranking list's address has no reader: it is put back every time.
    Window1::setRankingListUrlForTesting(TestRunAddresses::rankingListUrl);
    // Deletes any objects scheduled for deletion while the state was being put back.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
