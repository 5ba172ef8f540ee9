#include "platform/TextUtil.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace TextUtil {

namespace {

// Copies the longest prefix that can form a decimal number, so strtod never
// sees hexadecimal, "inf" or "nan" forms.
std::string numberPrefix(QByteArrayView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    std::string out;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        out.push_back(text[i++]);
    bool digits = false;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
        out.push_back(text[i++]);
        digits = true;
    }
    if (i < n && text[i] == '.') {
        out.push_back(text[i++]);
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            out.push_back(text[i++]);
            digits = true;
        }
    }
    if (!digits)
        return {};
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        qsizetype j = i + 1;
        std::string exponent = "e";
        if (j < n && (text[j] == '+' || text[j] == '-'))
            exponent.push_back(text[j++]);
        bool expDigits = false;
        while (j < n && text[j] >= '0' && text[j] <= '9') {
            exponent.push_back(text[j++]);
            expDigits = true;
        }
        if (expDigits)
            out += exponent;
    }
    return out;
}

} // namespace

double toNumber(QByteArrayView text)
{
    const std::string prefix = numberPrefix(text);
    if (prefix.empty())
        return 0.0;
    const double value = std::strtod(prefix.c_str(), nullptr);
    return std::isfinite(value) ? value : 0.0;
}

double toNumber(QStringView text)
{
    // Only ASCII can take part in a number; stop at the first other character.
    QByteArray ascii;
    ascii.reserve(qMin<qsizetype>(text.size(), 64));
    for (const QChar c : text) {
        if (c.unicode() > 0x7f)
            break;
        ascii.append(static_cast<char>(c.unicode()));
        if (ascii.size() > 400)
            break;
    }
    return toNumber(QByteArrayView(ascii));
}

qint64 toInteger(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double lo = static_cast<double>(std::numeric_limits<qint64>::min());
    constexpr double hi = 9223372036854774784.0; // largest double below 2^63
    if (value <= lo)
        return std::numeric_limits<qint64>::min();
    if (value >= hi)
        return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(std::trunc(value));
}

qint64 toInteger(QStringView text)
{
    return toInteger(toNumber(text));
}

bool equals(QStringView a, QStringView b)
{
    return a == b;
}

QString lineEnd()
{
    return QStringLiteral("\n");
}

} // namespace TextUtil
