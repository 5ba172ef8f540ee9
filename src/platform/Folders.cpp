#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace Folders {

namespace {
QString &programFolderOverride()
{
    static QString path;
    return path;
}
QString &documentsFolderOverride()
{
    static QString path;
    return path;
}
QString &preferencesFolderOverride()
{
    static QString path;
    return path;
}
QString &applicationDataFolderOverride()
{
    static QString path;
    return path;
}
} // namespace

QString preferencesFolder()
{
    if (!preferencesFolderOverride().isEmpty())
        return preferencesFolderOverride();
#ifdef Q_OS_MACOS
    return QDir::homePath() + QStringLiteral("/Library/Preferences");
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
#endif
}

QString documentsFolder()
{
    if (!documentsFolderOverride().isEmpty())
        return documentsFolderOverride();
    // Looked up once: on Linux every lookup reads user-dirs.dirs again, and
    // the ignore rules ask for this folder on every channel entry.
    static const QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return path;
}

QString applicationDataFolder()
{
    if (!applicationDataFolderOverride().isEmpty())
        return applicationDataFolderOverride();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString programFolder()
{
    if (!programFolderOverride().isEmpty())
        return programFolderOverride();
    // The executable does not move during a run; every log line asks for it.
    static const QString path = QCoreApplication::applicationDirPath();
    return path;
}

void setProgramFolderForTesting(const QString &path)
{
    programFolderOverride() = path;
}

void setDocumentsFolderForTesting(const QString &path)
{
    documentsFolderOverride() = path;
}

void setPreferencesFolderForTesting(const QString &path)
{
    preferencesFolderOverride() = path;
}

void setApplicationDataFolderForTesting(const QString &path)
{
    applicationDataFolderOverride() = path;
}

} // namespace Folders
