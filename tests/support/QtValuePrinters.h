#pragma once

// How GoogleTest shows Qt values in a failure: as the texts they hold, not
// as raw bytes or lists of characters. Every test source sees these
// overloads before its first assertion (the build puts this file in front
// of each one): a printer is a template, and one source that instantiated
// it without them would print raw bytes for the whole program.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <gtest/gtest-printers.h>

#include <ostream>
#include <string>

// Bytes as GoogleTest shows a string: quoted, unprintable ones escaped.
inline void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << ::testing::PrintToString(std::string(bytes.constData(), size_t(bytes.size())));
}

// Text quoted, its control characters escaped, every other character as it is.
inline void PrintTo(QStringView text, std::ostream *out)
{
    // Characters written as a backslash and a letter, and those letters.
    constexpr QStringView named = u"\"\\\n\r\t";
    constexpr QStringView letters = u"\"\\nrt";
    QString quoted(u'"');
    for (const QChar c : text) {
        if (const qsizetype i = named.indexOf(c); i >= 0) {
            quoted += u'\\';
            quoted += letters.at(i);
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            quoted += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
        else
            quoted += c;
    }
    quoted += u'"';
    *out << quoted.toStdString();
}

inline void PrintTo(const QString &text, std::ostream *out)
{
    PrintTo(QStringView(text), out);
}
