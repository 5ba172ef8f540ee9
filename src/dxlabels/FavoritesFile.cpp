#include "dxlabels/FavoritesFile.h"

#include "platform/Folders.h"
#include "platform/TextUtil.h"
#include "platform/UserFile.h"

#include <QDir>
#include <QFileInfo>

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

QList<FavoriteEntry> parse(QByteArrayView bytes)
{
    // Read as UTF-8 whatever the first bytes: taking FF FE as UTF-16 would
    // read no favourites, and the next close would then empty the file.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    QList<FavoriteEntry> entries;
    const QString text = QString::fromUtf8(bytes);
    for (QStringView line : QStringView(text).tokenize(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (const auto entry = parseLine(line))
            entries.append(*entry);
    }
    return entries;
}

QList<FavoriteEntry> read(const QString &path, QString *problem)
{
    const UserFile::Contents file = UserFile::read(path, maxFileBytes);
    if (problem)
        *problem = file.status == UserFile::Status::Missing ? QString() : file.problem;
    return file.ok() ? parse(file.bytes) : QList<FavoriteEntry>();
}

QString format(const QList<QStringList> &rows)
{
    QString text;
    for (const QStringList &cells : rows)
        text += cells.join(QLatin1Char(';')) + TextUtil::lineEnd();
    return text;
}

bool write(const QString &path, const QList<QStringList> &rows, QString *problem)
{
    if (path.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString failure = UserFile::replace(path, format(rows).toUtf8());
    if (problem)
        *problem = failure;
    return failure.isEmpty();
}

} // namespace FavoritesFile
