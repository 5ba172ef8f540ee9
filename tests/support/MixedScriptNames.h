#pragma once

// Receiver names as a hostile directory could list them: each its own,
// long, and mixing scripts, so that laying one out means shaping runs of
// Latin, Cyrillic, Greek, Arabic, Hebrew, Devanagari, Hangul and Han
// letters and looking for fonts that have them.
#include <QByteArray>
#include <QList>
#include <QString>

#include <iterator>

namespace MixedScriptNames {

// The directory of the reported case: 3,700 names of 1,030 characters,
// just past what a pop-up item shows.
inline constexpr int reportedCount = 3700;
inline constexpr int reportedCharacters = 1030;

// Name `n` of `characters` characters (UTF-16 units, every letter one unit).
inline QString name(int n, int characters = reportedCharacters)
{
    static const QString pieces[] = {
        QStringLiteral("Receiver "), QStringLiteral("Приёмник "), QStringLiteral("Δέκτης "),
        QStringLiteral("مستقبل "),   QStringLiteral("מקלט "),     QStringLiteral("रिसीवर "),
        QStringLiteral("수신기 "),   QStringLiteral("受信機 "),
    };
    QString text = QString::number(n) + u' ';
    for (int i = n; text.size() < characters; ++i)
        text += pieces[i % std::size(pieces)];
    text.truncate(characters);
    return text;
}

// A directory page's receivers: name `n` at 192.0.2.x (documentation
// addresses, never reached), each its own port.
template<typename Receiver>
QList<Receiver> directory(int count, int characters = reportedCharacters)
{
    QList<Receiver> receivers;
    receivers.reserve(count);
    for (int n = 0; n < count; ++n)
        receivers.append({name(n, characters).toUtf8(), "192.0.2." + QByteArray::number(1 + n % 250) + ':'
                                                            + QByteArray::number(8073 + n)});
    return receivers;
}

} // namespace MixedScriptNames
