#include "polling/IgnoreRules.h"

#include "platform/Folders.h"
#include "platform/TextUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace IgnoreRules {

bool prefixMatches(QStringView prefix, QStringView address)
{
    const qsizetype n = prefix.size();
    if (n == 0 || address.size() < n)
        return false;
    return TextUtil::equals(address.first(n), prefix);
}

std::optional<KHzRange> parseLine(QStringView line)
{
    return KHzRange::fromLowDashHigh(line);
}

bool textIgnores(QStringView fileText, double kHz)
{
    // Editors on some systems start a UTF-8 file with a byte-order mark; it
    // would otherwise turn the first line's low end into 0.
    if (fileText.startsWith(QChar(0xFEFF)))
        fileText = fileText.sliced(1);
    for (const QStringView line : fileText.tokenize(QChar(TextUtil::lineEndChar))) {
        const auto range = parseLine(line);
        if (range && range->contains(kHz))
            return true;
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
    return textIgnores(QString::fromUtf8(text), kHz);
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
