#pragma once

#include <QByteArrayView>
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
// Anything larger is no list a person keeps.
inline constexpr qint64 maxFileBytes = 4 * 1024 * 1024;

// Every favourite of the file's bytes, in file order. The bytes are UTF-16
// after its byte-order mark, UTF-8 (a byte-order mark skipped) or, when they
// are not valid UTF-8, Latin-1; lines end in LF or CR LF.
QList<FavoriteEntry> parse(QByteArrayView bytes);
// Every favourite of the file, in file order; none when it is missing or
// cannot be read. problem, when given, is set to why a file that is there
// could not be read (a pipe, a folder, too large, an input-output error),
// empty otherwise.
QList<FavoriteEntry> read(const QString &path, QString *problem = nullptr);

// The file's text for the given rows of cells, each row's cells written
// unaltered and joined by ";".
QString format(const QList<QStringList> &rows);
// Replaces the file with the given rows, whole or not at all: the old file
// stays untouched unless the new one is complete, and something other than a
// regular file in its place is never replaced. problem, when given, is set
// to what went wrong.
bool write(const QString &path, const QList<QStringList> &rows, QString *problem = nullptr);

} // namespace FavoritesFile
