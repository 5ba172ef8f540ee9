#include "polling/IgnoreRules.h"

#include "platform/Folders.h"
#include "platform/TextUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace IgnoreRules {

namespace {

constexpr char utf8Bom[] = "\xEF\xBB\xBF";

} // namespace

bool prefixMatches(QStringView prefix, QStringView address)
{
    const qsizetype n = prefix.size();
    if (n == 0 || address.size() < n)
        return false;
    return TextUtil::equals(address.first(n), prefix);
}

std::optional<KHzRange> parseLine(QByteArrayView line)
{
    const qsizetype dash = line.indexOf('-');
    if (dash < 0 || line.indexOf('-', dash + 1) >= 0)
        return std::nullopt;
    return KHzRange{TextUtil::toNumber(line.first(dash)), TextUtil::toNumber(line.sliced(dash + 1))};
}

bool textIgnores(QByteArrayView fileText, double kHz)
{
    // Editors on some systems start a UTF-8 file with a byte-order mark; it
    // would otherwise turn the first line's low end into 0.
    if (fileText.startsWith(utf8Bom))
        fileText = fileText.sliced(3);
    qsizetype start = 0;
    while (start <= fileText.size()) {
        qsizetype end = fileText.indexOf(TextUtil::lineEndChar, start);
        if (end < 0)
            end = fileText.size();
        const auto range = parseLine(fileText.sliced(start, end - start));
        if (range && range->contains(kHz))
            return true;
        start = end + 1;
    }
    return false;
}

bool fileIgnores(const QString &path, double kHz)
{
    // Only a plain file: a folder or a pipe of that name must not block or fail loudly.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() > maxFileBytes)
        return false;
    const QByteArray text = file.read(maxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return false;
    return textIgnores(text, kHz);
}

QString filePath()
{
    const QString folder = Folders::documentsFolder();
    if (folder.isEmpty())
        return {};
    return QDir(folder).filePath(QString::fromLatin1(fileName));
}

bool shouldIgnore(QStringView prefix, QStringView address, double kHz, const QString &path)
{
    return prefixMatches(prefix, address) || fileIgnores(path, kHz);
}

} // namespace IgnoreRules
