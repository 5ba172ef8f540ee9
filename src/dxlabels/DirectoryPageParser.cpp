#include "dxlabels/DirectoryPageParser.h"

#include "platform/TextUtil.h"

#include <QStringList>
#include <QTextCodec>

namespace {

constexpr QByteArrayView nameMarker("'cl-name'");
constexpr QByteArrayView nameEnd("</span>");
constexpr QByteArrayView linkMarker("<a href='http://");

// Host names on the directory page are Mac Roman text.
QString fromMacRoman(QByteArrayView bytes)
{
    static QTextCodec *const codec = QTextCodec::codecForName("macintosh");
    if (!codec)
        return QString::fromLatin1(bytes);
    return codec->toUnicode(bytes.data(), int(bytes.size()));
}

} // namespace

QString DirectoryEntry::shownName(const QString &name)
{
    return TextUtil::shortened(name);
}

std::optional<DirectoryEntry> DirectoryPageParser::processLine(QByteArrayView line)
{
    if (!nextLineIsURL) {
        readNameLine(line);
        return std::nullopt;
    }
    // Whatever this line holds, it was the awaited link line.
    nextLineIsURL = false;
    return readLinkLine(line);
}

void DirectoryPageParser::readNameLine(QByteArrayView line)
{
    const qsizetype marker = line.indexOf(nameMarker);
    if (marker < 0)
        return;
    // The byte right after the marker closes the tag and is skipped.
    const qsizetype restStart = marker + nameMarker.size() + 1;
    const QByteArrayView rest = restStart < line.size() ? line.sliced(restStart) : QByteArrayView();
    const qsizetype end = rest.indexOf(nameEnd);
    if (end < 0)
        return;
    // Cut as read: the name is only shown, and the parser holds it until
    // the page is gone.
    tempName = DirectoryEntry::shownName(QString::fromUtf8(rest.first(end)));
    nextLineIsURL = true;
}

std::optional<DirectoryEntry> DirectoryPageParser::readLinkLine(QByteArrayView line)
{
    const qsizetype marker = line.indexOf(linkMarker);
    if (marker < 0)
        return std::nullopt;
    const QByteArrayView rest = line.sliced(marker + linkMarker.size());
    const qsizetype quote = rest.indexOf('\'');
    if (quote < 0)
        return std::nullopt;
    const QStringList pieces = fromMacRoman(rest.first(quote)).split(QLatin1Char(':'));
    if (pieces.size() != 2)
        return std::nullopt;
    // Listed whatever the number: a port without digits is 0, and a port the
    // socket cannot reach is refused when the editor connects.
    const qint64 port = TextUtil::toInteger(QStringView(pieces.at(1)));
    if (!DirectoryEntry::hostFits(pieces.at(0))) {
        ++m_refused;
        return std::nullopt;
    }
    return DirectoryEntry{tempName, pieces.at(0), port};
}
