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
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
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
    return QCoreApplication::applicationDirPath();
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
