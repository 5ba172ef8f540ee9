#include "polling/UsersLineReader.h"

#include "platform/TextUtil.h"

#include <charconv>

namespace UsersLineReader {

namespace {

class Cursor
{
public:
    explicit Cursor(QStringView text)
        : m_text(text)
    {
    }

    void skipSpace()
    {
        while (m_at < m_text.size()) {
            const char16_t c = m_text[m_at].unicode();
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return;
            ++m_at;
        }
    }
    bool take(char16_t c)
    {
        skipSpace();
        if (m_at < m_text.size() && m_text[m_at].unicode() == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    char16_t peek()
    {
        skipSpace();
        return m_at < m_text.size() ? m_text[m_at].unicode() : 0;
    }
    bool atEnd()
    {
        skipSpace();
        return m_at >= m_text.size();
    }

    // A string without escapes, control characters or surrogates; those go
    // the general way so that both roads agree on every byte.
    bool string(QStringView &out)
    {
        if (!take(u'"'))
            return false;
        const qsizetype start = m_at;
        while (m_at < m_text.size()) {
            const char16_t c = m_text[m_at].unicode();
            if (c == u'"') {
                out = m_text.sliced(start, m_at - start);
                ++m_at;
                return true;
            }
            if (c == u'\\' || c < 0x20 || (c >= 0xD800 && c <= 0xDFFF))
                return false;
            ++m_at;
        }
        return false;
    }

    // A number in JSON's grammar.
    bool number(double &out)
    {
        skipSpace();
        const qsizetype start = m_at;
        auto digits = [this] {
            const qsizetype from = m_at;
            while (m_at < m_text.size() && m_text[m_at] >= u'0' && m_text[m_at] <= u'9')
                ++m_at;
            return m_at - from;
        };
        if (m_at < m_text.size() && m_text[m_at] == u'-')
            ++m_at;
        const qsizetype intStart = m_at;
        const qsizetype intDigits = digits();
        if (intDigits == 0 || (intDigits > 1 && m_text[intStart] == u'0'))
            return false;
        if (m_at < m_text.size() && m_text[m_at] == u'.') {
            ++m_at;
            if (digits() == 0)
                return false;
        }
        if (m_at < m_text.size() && (m_text[m_at] == u'e' || m_text[m_at] == u'E')) {
            ++m_at;
            if (m_at < m_text.size() && (m_text[m_at] == u'+' || m_text[m_at] == u'-'))
                ++m_at;
            if (digits() == 0)
                return false;
        }
        const qsizetype length = m_at - start;
        char buffer[64];
        if (length >= qsizetype(sizeof buffer))
            return false;
        for (qsizetype i = 0; i < length; ++i)
            buffer[i] = char(m_text[start + i].unicode());
        const auto [end, error] = std::from_chars(buffer, buffer + length, out);
        // Out of range is left to the general reader's rules.
        if (error != std::errc() || end != buffer + length)
            return false;
        // The general reader keeps every zero, "-0.0" too, as the integer 0.
        if (out == 0.0)
            out = 0.0;
        return true;
    }

private:
    QStringView m_text;
    qsizetype m_at = 0;
};

enum Key : unsigned {
    KeyChannel = 1u << 0,
    KeyLocation = 1u << 1,
    KeyHz = 1u << 2,
    KeyAddress = 1u << 3,
    KeyName = 1u << 4,
    KeyMode = 1u << 5,
    KeyTime = 1u << 6,
    KeyExtension = 1u << 7,
    KeyCampers = 1u << 8,
    KeyOther = 0,
};

Key keyOf(QStringView name)
{
    if (name == u"i")
        return KeyChannel;
    if (name == u"g")
        return KeyLocation;
    if (name == u"f")
        return KeyHz;
    if (name == u"a")
        return KeyAddress;
    if (name == u"n")
        return KeyName;
    if (name == u"m")
        return KeyMode;
    if (name == u"t")
        return KeyTime;
    if (name == u"e")
        return KeyExtension;
    if (name == u"ca")
        return KeyCampers;
    return KeyOther;
}

bool isTextKey(Key key)
{
    return key == KeyLocation || key == KeyAddress || key == KeyName || key == KeyMode || key == KeyTime
        || key == KeyExtension;
}

bool readObject(Cursor &cursor, UsersPage::ChannelEntry &entry)
{
    if (!cursor.take(u'{'))
        return false;
    unsigned seen = 0;
    QStringView location;
    QStringView name;
    if (cursor.take(u'}'))
        return true;
    do {
        QStringView keyText;
        if (!cursor.string(keyText) || !cursor.take(u':'))
            return false;
        const Key key = keyOf(keyText);
        if (key != KeyOther) {
            // A repeated key: which one counts is the general reader's call.
            if (seen & key)
                return false;
            seen |= key;
        }
        const char16_t next = cursor.peek();
        if (next == u'"') {
            QStringView value;
            if (!cursor.string(value))
                return false;
            if (key == KeyOther)
                continue;
            if (!isTextKey(key))
                return false;
            switch (key) {
            case KeyLocation: location = value; break;
            case KeyAddress: entry.address = value.toString(); break;
            case KeyName: name = value; break;
            case KeyMode: entry.mode = value.toString(); break;
            case KeyTime: entry.connectedTime = value.toString(); break;
            case KeyExtension: entry.extension = value.toString(); break;
            default: break;
            }
        } else if (next == u'-' || (next >= u'0' && next <= u'9')) {
            double value = 0.0;
            if (!cursor.number(value))
                return false;
            if (key == KeyOther)
                continue;
            if (key == KeyHz)
                entry.hz = value;
            else if (key == KeyChannel)
                entry.channel = TextUtil::toInteger(value);
            else if (key == KeyCampers)
                entry.campers = TextUtil::toInteger(value);
            else
                return false;
        } else {
            return false;
        }
    } while (cursor.take(u','));
    if (!cursor.take(u'}'))
        return false;
    entry.location = UsersPage::percentDecoded(location.toString());
    entry.name = UsersPage::percentDecoded(name.toString());
    return true;
}

} // namespace

std::optional<QList<UsersPage::ChannelEntry>> read(QStringView line, qsizetype keep, qsizetype *count)
{
    Cursor cursor(line);
    if (!cursor.take(u'['))
        return std::nullopt;
    QList<UsersPage::ChannelEntry> entries;
    qsizetype seen = 0;
    if (!cursor.take(u']')) {
        do {
            UsersPage::ChannelEntry entry;
            if (!readObject(cursor, entry))
                return std::nullopt;
            // A line of millions of entries costs its reading and no more.
            if (seen++ < keep)
                entries.append(std::move(entry));
        } while (cursor.take(u','));
        if (!cursor.take(u']'))
            return std::nullopt;
    }
    if (!cursor.atEnd())
        return std::nullopt;
    if (count)
        *count = seen;
    return entries;
}

} // namespace UsersLineReader
