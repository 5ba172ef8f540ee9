#include "platform/TextUtil.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace TextUtil {

namespace {

// Copies the longest prefix that can form a decimal number, so the reader
// never sees hexadecimal, "inf" or "nan" forms. A leading "+" is dropped here
// because from_chars takes only "-".
std::string numberPrefix(QByteArrayView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    std::string out;
    if (i < n && text[i] == '-')
        out.push_back(text[i++]);
    else if (i < n && text[i] == '+')
        ++i;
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
    // from_chars always reads "." as the decimal point: the C library's
    // strtod would follow LC_NUMERIC, which Qt takes from the user's locale.
    double value = 0.0;
    const char *const end = prefix.data() + prefix.size();
    const auto [stop, error] = std::from_chars(prefix.data(), end, value);
    // Beyond the double range reads as 0, like text without a number.
    if (error != std::errc() || stop != end || !std::isfinite(value))
        return 0.0;
    return value;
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

QStringView leading(QStringView text, qsizetype count)
{
    if (text.size() <= count)
        return text;
    qsizetype kept = qMax<qsizetype>(count, 0);
    if (kept > 0 && text[kept - 1].isHighSurrogate() && text[kept].isLowSurrogate())
        --kept;
    return text.first(kept);
}

QString shortened(QStringView text, qsizetype shown)
{
    if (text.size() <= shown)
        return text.toString();
    return leading(text, shown).toString() + QStringLiteral("... (%1 characters)").arg(text.size());
}

QString shortened(const QString &text, qsizetype shown)
{
    return text.size() <= shown ? text : shortened(QStringView(text), shown);
}

qsizetype utf8SequenceAt(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return 0;
    const auto lead = static_cast<uchar>(bytes.front());
    const qsizetype length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
        : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || bytes.size() < length)
        return 0;
    // The second byte's range rules out overlong forms, surrogates and code
    // points past U+10FFFF.
    const uchar low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const uchar high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    const auto second = static_cast<uchar>(bytes[1]);
    if (second < low || second > high)
        return 0;
    for (qsizetype i = 2; i < length; ++i) {
        const auto next = static_cast<uchar>(bytes[i]);
        if (next < 0x80 || next > 0xBF)
            return 0;
    }
    return length;
}

QString lineEnd()
{
    return QStringLiteral("\n");
}

QString singleLine(QString text)
{
    const auto control = [](QChar c) { return c.unicode() < 0x20; };
    if (std::any_of(text.cbegin(), text.cend(), control))
        std::replace_if(text.begin(), text.end(), control, QChar(u' '));
    return text;
}

} // namespace TextUtil
