#include "polling/IgnoreRules.h"

#include "platform/Folders.h"
#include "platform/TextUtil.h"
#include "platform/UserFile.h"

#include <algorithm>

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

QList<KHzRange> rules(QStringView fileText)
{
    // Editors on some systems start a UTF-8 file with a byte-order mark; it
    // would otherwise turn the first line's low end into 0.
    if (fileText.startsWith(QChar(0xFEFF)))
        fileText = fileText.sliced(1);
    QList<KHzRange> found;
    for (const QStringView line : fileText.tokenize(QChar(TextUtil::lineEndChar))) {
        if (const auto range = parseLine(line))
            found.append(*range);
    }
    return found;
}

bool textIgnores(QStringView fileText, double kHz)
{
    const QList<KHzRange> ranges = rules(fileText);
    return std::any_of(ranges.cbegin(), ranges.cend(), [kHz](const KHzRange &range) { return range.contains(kHz); });
}

bool fileIgnores(const QString &path, double kHz, QString *problem)
{
    // Only a plain file: a folder or a pipe of that name must not block.
    const UserFile::Contents file = UserFile::read(path, maxFileBytes);
    if (problem)
        *problem = file.status == UserFile::Status::Missing ? QString() : file.problem;
    return file.ok() && textIgnores(QString::fromUtf8(file.bytes), kHz);
}

QString filePath()
{
    const QString folder = Folders::documentsFolder();
    if (folder.isEmpty())
        return {};
    const QLatin1String name(fileName);
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

bool shouldIgnore(QStringView prefix, QStringView address, double kHz, const QString &path)
{
    return prefixMatches(prefix, address) || fileIgnores(path, kHz);
}

} // namespace IgnoreRules
