/*
 * Reads the /users page the general way and turns its entries into text. bracketedLines() picks
 * the lines that look like arrays. readLine() parses one line as JSON after a length check.
 * readEntry() reads one object into a ChannelEntry, checking each key's type. The remaining
 * functions format kHz, the frequency-and-mode key and the Main tab row.
 */
#include "polling/UsersPage.h"

#include "platform/TextUtil.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QStringBuilder>
#include <QStringView>

#include <cmath>

namespace UsersPage {

QStringList bracketedLines(const QString &content, qsizetype keep, qsizetype *count)
{
    QStringList lines;
    qsizetype found = 0;
    // A line ending in "\r" does not end with ']' and is skipped.
    for (const QStringView line : QStringView(content).tokenize(u'\n')) {
        if (!line.startsWith(u'[') || !line.endsWith(u']'))
            continue;
        // found keeps counting past keep, so *count reports every bracketed line.
        if (found++ < keep)
            lines.append(line.toString());
    }
    if (count)
        *count = found;
    return lines;
}

namespace {

// An absent key leaves out as it was and succeeds; null or any non-string value fails.
bool readText(const QJsonObject &object, QLatin1String key, QString &out, QString *problem)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return true;
    if (!value.isString()) {
        if (problem)
            *problem = QStringLiteral("\"%1\" is not text").arg(key);
        return false;
    }
    out = value.toString();
    return true;
}

// The field as received up to maxFieldChars; cut is set when something was left out.
QString kept(const QString &text, bool &cut)
{
    // With maxFieldChars at 1024, a 1500-character field keeps its first 1024 characters through
    // TextUtil::leading and sets cut.
    if (text.size() <= maxFieldChars)
        return text;
    cut = true;
    return TextUtil::leading(text, maxFieldChars).toString();
}

bool readNumber(const QJsonObject &object, QLatin1String key, double &out, QString *problem)
{
    // isDouble holds for every JSON number, integers included, so "i":3 is read as 3.0.
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return true;
    if (!value.isDouble()) {
        if (problem)
            *problem = QStringLiteral("\"%1\" is not a number").arg(key);
        return false;
    }
    out = value.toDouble();
    return true;
}

bool readInteger(const QJsonObject &object, QLatin1String key, qint64 &out, QString *problem)
{
    double number = 0.0;
    if (!readNumber(object, key, number, problem))
        return false;
    out = TextUtil::toInteger(number);
    return true;
}

} // namespace

std::optional<QJsonArray> readLine(const QString &line, QString *problem)
{
    // Unlike the helpers, this writes *problem without testing it, so callers must pass a real
    // string. The check runs before toUtf8, so an overlong line is never copied or parsed.
    if (line.size() > maxLineChars) {
        *problem = QStringLiteral("%1 characters; lines of more than %2 are not read")
                       .arg(line.size())
                       .arg(maxLineChars);
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *problem = QLatin1String("not valid JSON: ") + parseError.errorString();
        return std::nullopt;
    }
    if (!document.isArray()) {
        *problem = QStringLiteral("not a list of channels");
        return std::nullopt;
    }
    return document.array();
}

bool readEntry(const QJsonObject &object, ChannelEntry &entry, QString *problem)
{
    // Everything is read into a local entry, so the caller's entry changes only when every key was
    // read.
    ChannelEntry read;
    QString location;
    QString name;
    // The && chain stops at the first key that fails, and *problem names that key.
    const bool ok = readInteger(object, QLatin1String("i"), read.channel, problem)
        && readText(object, QLatin1String("g"), location, problem)
        && readNumber(object, QLatin1String("f"), read.hz, problem)
        && readText(object, QLatin1String("a"), read.address, problem)
        && readText(object, QLatin1String("n"), name, problem)
        && readText(object, QLatin1String("m"), read.mode, problem)
        && readText(object, QLatin1String("t"), read.connectedTime, problem)
        && readText(object, QLatin1String("e"), read.extension, problem)
        && readInteger(object, QLatin1String("ca"), read.campers, problem);
    if (!ok)
        return false;
    read.address = kept(read.address, read.cut);
    read.mode = kept(read.mode, read.cut);
    read.connectedTime = kept(read.connectedTime, read.cut);
    read.extension = kept(read.extension, read.cut);
    read.location = percentDecoded(kept(location, read.cut));
    read.name = percentDecoded(kept(name, read.cut));
    // entry is assigned only after every key read without a problem.
    entry = std::move(read);
    return true;
}

QString percentDecoded(const QString &text)
{
    // Text without '%' comes back as it is, with no round trip through UTF-8.
    if (!text.contains(u'%'))
        return text;
    // Bytes that are not valid UTF-8 become replacement characters through QString::fromUtf8.
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8()));
}

QString fixedDecimals(double value, int decimals)
{
    // For example, 0.5 with 3 decimals gives "0.500" and then ".500", and -0.25 gives "-0.250" and
    // then "-.250".
    QString text = QString::number(value, 'f', decimals);
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    else if (text.startsWith(QLatin1String("-0.")))
        text.remove(1, 1);
    return text;
}

QString kHzText(double kHz)
{
    return fixedDecimals(kHz, 3);
}

QString frequencyModeKey(const ChannelEntry &entry)
{
    // For example, 7074000 Hz in "usb" gives "7074.000 usb".
    return kHzText(entry.kHz()) % u' ' % entry.mode;
}

QString userText(const ChannelEntry &entry)
{
    return entry.name % u' ' % entry.address % QLatin1String(", ") % entry.location;
}

QString mainTabRow(const ChannelEntry &entry)
{
    // An idle channel 2 with no campers gives just "RX2:"; a busy one adds its frequency, mode,
    // user, time and extension.
    QString row = QLatin1String("RX") % QString::number(entry.channel) % u':';
    if (entry.busy()) {
        row += u' ' % kHzText(entry.kHz()) % u' ' % entry.mode % QLatin1String(" (") % entry.name
            % u' ' % entry.address % QLatin1String(", ") % entry.location % QLatin1String(") ")
            % entry.connectedTime % u' ' % entry.extension;
    }
    // One camper takes the singular word; zero or a negative count adds nothing.
    if (entry.campers == 1)
        row += QLatin1String(" - 1 Camper");
    else if (entry.campers > 1)
        row += QStringLiteral(" - %1 Campers").arg(entry.campers);
    return row;
}

} // namespace UsersPage
