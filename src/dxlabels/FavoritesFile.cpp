#include "dxlabels/FavoritesFile.h"

#include "platform/Folders.h"
#include "platform/TextUtil.h"
#include "platform/UserFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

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

namespace {

QList<FavoriteEntry> entriesOf(QStringView text)
{
    QList<FavoriteEntry> entries;
    for (QStringView line : text.tokenize(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (const auto entry = parseLine(line))
            entries.append(*entry);
    }
    return entries;
}

// UTF-8 (without its byte-order mark) when the bytes are valid UTF-8, else
// Latin-1, the usual 8-bit files of older editors: no letter turns into a
// replacement sign.
QString eightBitText(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    QStringDecoder utf8(QStringConverter::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// The text after a UTF-16 byte-order mark; nothing without the mark or when
// the rest is no valid UTF-16.
std::optional<QString> utf16Text(QByteArrayView bytes)
{
    QStringConverter::Encoding encoding;
    if (bytes.startsWith("\xFF\xFE"))
        encoding = QStringConverter::Utf16LE;
    else if (bytes.startsWith("\xFE\xFF"))
        encoding = QStringConverter::Utf16BE;
    else
        return std::nullopt;
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes.sliced(2));
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

QList<FavoriteEntry> parse(QByteArrayView bytes)
{
    // A byte-order mark for UTF-16 is what common Windows editors write; it
    // is trusted only when that reading lists at least as many favourites as
    // the 8-bit one, so stray bytes FF FE before 8-bit text hide nothing.
    QList<FavoriteEntry> eightBit = entriesOf(eightBitText(bytes));
    if (const std::optional<QString> wideText = utf16Text(bytes)) {
        QList<FavoriteEntry> wide = entriesOf(*wideText);
        if (wide.size() >= eightBit.size())
            return wide;
    }
    return eightBit;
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
