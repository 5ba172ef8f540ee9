#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <array>

namespace Folders {

namespace {

enum class Folder { Program, Documents, Preferences, ApplicationData, Count };

// The folders tests have put somewhere else; empty means the real one.
QString &overridden(Folder folder)
{
    static std::array<QString, size_t(Folder::Count)> paths;
    return paths[size_t(folder)];
}

} // namespace

QString preferencesFolder()
{
    if (!overridden(Folder::Preferences).isEmpty())
        return overridden(Folder::Preferences);
#ifdef Q_OS_MACOS
    return QDir::homePath() + QStringLiteral("/Library/Preferences");
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
#endif
}

QString documentsFolder()
{
    if (!overridden(Folder::Documents).isEmpty())
        return overridden(Folder::Documents);
    // Looked up once: on Linux every lookup reads user-dirs.dirs again, and
    // the ignore rules ask for this folder on every channel entry.
    static const QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return path;
}

QString applicationDataFolder()
{
    if (!overridden(Folder::ApplicationData).isEmpty())
        return overridden(Folder::ApplicationData);
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString programFolder()
{
    if (!overridden(Folder::Program).isEmpty())
        return overridden(Folder::Program);
    // The executable does not move during a run; every log line asks for it.
    static const QString path = QCoreApplication::applicationDirPath();
    return path;
}

void setProgramFolderForTesting(const QString &path)
{
    overridden(Folder::Program) = path;
}

void setDocumentsFolderForTesting(const QString &path)
{
    overridden(Folder::Documents) = path;
}

void setPreferencesFolderForTesting(const QString &path)
{
    overridden(Folder::Preferences) = path;
}

void setApplicationDataFolderForTesting(const QString &path)
{
    overridden(Folder::ApplicationData) = path;
}

} // namespace Folders
