#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// One favourite receiver as read from the favourites file.
struct FavoriteEntry
{
    QString address;
    qint64 port = 0;
    QString name;

    friend bool operator==(const FavoriteEntry &, const FavoriteEntry &) = default;
};

// The favourites file: one receiver per line, "address;port;name".
namespace FavoritesFile {

QString fileName();

// The file in the user's application-data folder, the one the favourites
// window edits; empty when that folder is unknown.
QString applicationDataPath();
// The file beside the program; empty when the program's folder is unknown.
QString programFolderPath();
// The file whose favourites go in front of the directory: the one beside the
// program when it exists, else the application-data one; empty when neither
// location can be formed.
QString mergeSourcePath();

// A line of exactly three fields; any other line gives nothing.
std::optional<FavoriteEntry> parseLine(QStringView line);
// Every favourite of the file, in file order; none when it cannot be read.
QList<FavoriteEntry> read(const QString &path);

// The file's text for the given rows of cells, each row's cells written
// unaltered and joined by ";".
QString format(const QList<QStringList> &rows);
// Replaces the file with the given rows, whole or not at all: the old file
// stays untouched unless the new one is complete.
bool write(const QString &path, const QList<QStringList> &rows);

} // namespace FavoritesFile
