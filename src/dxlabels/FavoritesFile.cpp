#include "dxlabels/FavoritesFile.h"

#include "platform/Folders.h"
#include "platform/TextUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

namespace FavoritesFile {

namespace {
QString inFolder(const QString &folder)
{
    if (folder.isEmpty())
        return QString();
    return QDir(folder).filePath(fileName());
}
} // namespace

QString fileName()
{
    return QStringLiteral("favorite-kiwi.txt");
}

QString applicationDataPath()
{
    return inFolder(Folders::applicationDataFolder());
}

QString programFolderPath()
{
    return inFolder(Folders::programFolder());
}

QString mergeSourcePath()
{
    const QString beside = programFolderPath();
    if (beside.isEmpty())
        return QString();
    if (QFileInfo::exists(beside))
        return beside;
    return applicationDataPath();
}

std::optional<FavoriteEntry> parseLine(QStringView line)
{
    const QList<QStringView> fields = line.split(QLatin1Char(';'));
    if (fields.size() != 3)
        return std::nullopt;
    return FavoriteEntry{fields.at(0).toString(), TextUtil::toInteger(fields.at(1)),
                         fields.at(2).toString()};
}

QList<FavoriteEntry> read(const QString &path)
{
    QList<FavoriteEntry> entries;
    if (path.isEmpty())
        return entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entries;
    QTextStream in(&file);
    QString line;
    while (in.readLineInto(&line)) {
        if (const auto entry = parseLine(line))
            entries.append(*entry);
    }
    return entries;
}

QString format(const QList<QStringList> &rows)
{
    QString text;
    for (const QStringList &cells : rows)
        text += cells.join(QLatin1Char(';')) + TextUtil::lineEnd();
    return text;
}

bool write(const QString &path, const QList<QStringList> &rows)
{
    if (path.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // Unbuffered, so a short write (full disk) is seen here and the new file
    // is discarded instead of committed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Unbuffered))
        return false;
    const QByteArray bytes = format(rows).toUtf8();
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

} // namespace FavoritesFile
