#include "polling/UsersPage.h"

#include "platform/TextUtil.h"

#include <QByteArray>
#include <QJsonValue>
#include <QStringBuilder>
#include <QStringView>

#include <cmath>

namespace UsersPage {

QStringList bracketedLines(const QString &content)
{
    QStringList lines;
    for (const QStringView line : QStringView(content).split(u'\n')) {
        if (line.startsWith(u'[') && line.endsWith(u']'))
            lines.append(line.toString());
    }
    return lines;
}

namespace {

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

bool readNumber(const QJsonObject &object, QLatin1String key, double &out, QString *problem)
{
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

bool readEntry(const QJsonObject &object, ChannelEntry &entry, QString *problem)
{
    ChannelEntry read;
    QString location;
    QString name;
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
    read.location = percentDecoded(location);
    read.name = percentDecoded(name);
    entry = std::move(read);
    return true;
}

QString percentDecoded(const QString &text)
{
    if (!text.contains(u'%'))
        return text;
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8()));
}

QString fixedDecimals(double value, int decimals)
{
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
    return kHzText(entry.kHz()) % u' ' % entry.mode;
}

QString userText(const ChannelEntry &entry)
{
    return entry.name % u' ' % entry.address % QLatin1String(", ") % entry.location;
}

QString mainTabRow(const ChannelEntry &entry)
{
    QString row = QLatin1String("RX") % QString::number(entry.channel) % u':';
    if (entry.busy()) {
        row += u' ' % kHzText(entry.kHz()) % u' ' % entry.mode % QLatin1String(" (") % entry.name
            % u' ' % entry.address % QLatin1String(", ") % entry.location % QLatin1String(") ")
            % entry.connectedTime % u' ' % entry.extension;
    }
    if (entry.campers == 1)
        row += QLatin1String(" - 1 Camper");
    else if (entry.campers > 1)
        row += QStringLiteral(" - %1 Campers").arg(entry.campers);
    return row;
}

} // namespace UsersPage
