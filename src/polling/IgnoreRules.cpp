/*
 * Decides whether a channel entry is ignored, first by a user-address prefix and then by the kHz
 * ranges read line by line from the ignore file in the documents folder. shouldIgnore joins the
 * two tests.
 */
#include "polling/IgnoreRules.h"

#include "platform/Folders.h"
#include "platform/TextUtil.h"
#include "polling/IgnoreFile.h"

namespace IgnoreRules {

bool prefixMatches(QStringView prefix, QStringView address)
{
    const qsizetype n = prefix.size();
    // An empty prefix would otherwise match every address, so it matches none; an address shorter
    // than the prefix cannot begin with it.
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
    // A line without exactly one dash, a blank one included, is skipped, and the lines after it
    // are still read.
    for (const QStringView line : fileText.tokenize(QChar(TextUtil::lineEndChar))) {
        if (const auto range = parseLine(line))
            found.append(*range);
    }
    return found;
}

QString filePath()
{
    const QString folder = Folders::documentsFolder();
    if (folder.isEmpty())
        return {};
    const QLatin1String name(fileName);
    // Avoids a doubled slash when the folder already ends with one.
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

bool shouldIgnore(QStringView prefix, QStringView address, double kHz, IgnoreFile &file)
{
    // The || short-circuits: when the prefix matches, holds is not called and the file is not
    // looked at.
    return prefixMatches(prefix, address) || file.holds(kHz);
}

} // namespace IgnoreRules
