/*
 * Reads a /users line straight from its text, with no JSON document built. Cursor walks a view of
 * the line and skips JSON whitespace before each token. readObject accepts one flat object and
 * fills Fields with views into the line. objects() checks the whole array that way and keeps each
 * object's span. entryOf() reads a kept span again and turns its views into a ChannelEntry. Any
 * shape outside the narrow grammar fails as a whole, so the caller never gets part of a line.
 */
#include "polling/UsersLineReader.h"

#include "platform/TextUtil.h"

#include <charconv>

namespace UsersLineReader {

namespace {

// A read position in a view it does not own, so the line's text must outlive the cursor and every
// view it returns; a failed read leaves the position wherever it stopped.
class Cursor
{
public:
    explicit Cursor(QStringView text)
        : m_text(text)
    {
    }

    // These four characters are JSON's whole set of whitespace; any other space, such as a
    // non-breaking one, stops here and then fails whatever read comes next.
    void skipSpace()
    {
        while (m_at < m_text.size()) {
            const char16_t c = m_text[m_at].unicode();
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return;
            ++m_at;
        }
    }
    // Consumes c only when it is the next character after spaces; on a mismatch only the spaces
    // are consumed.
    bool take(char16_t c)
    {
        skipSpace();
        if (m_at < m_text.size() && m_text[m_at].unicode() == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    // Gives 0 at the end of the text, which no branch of readObject accepts, so a line cut
    // mid-object fails.
    char16_t peek()
    {
        skipSpace();
        return m_at < m_text.size() ? m_text[m_at].unicode() : 0;
    }
    qsizetype at() const { return m_at; }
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
        // The text ran out before a closing quote.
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
        // An optional minus, then an integer part with no leading zero: "0" and "-0" pass, while
        // "01", "-012" and a lone "-" fail, as in JSON.
        if (m_at < m_text.size() && m_text[m_at] == u'-')
            ++m_at;
        const qsizetype intStart = m_at;
        const qsizetype intDigits = digits();
        if (intDigits == 0 || (intDigits > 1 && m_text[intStart] == u'0'))
            return false;
        // A point and an exponent each need at least one digit after them, so "1." and "2e+" fail.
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
        // from_chars reads chars, so the number is copied into a small buffer; a number of 64 or
        // more characters is left to the general reader.
        const qsizetype length = m_at - start;
        char buffer[64];
        if (length >= qsizetype(sizeof buffer))
            return false;
        // Everything scanned is an ASCII digit, sign, point or 'e', so narrowing each UTF-16 unit
        // to char is exact.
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

// One bit per known key, so readObject can note in one word which keys it has seen; KeyOther is 0
// and so never marks anything, and an unknown key may repeat freely.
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

// An exact, case-sensitive match: "I" or "ca " is KeyOther and its value is skipped.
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

// The keys whose value must be a string; a string under "i", "f" or "ca" makes the object fail.
bool isTextKey(Key key)
{
    return key == KeyLocation || key == KeyAddress || key == KeyName || key == KeyMode || key == KeyTime
        || key == KeyExtension;
}

// The values of one object, still pointing into the line.
struct Fields
{
    // The defaults stand when a key is absent, giving the same 0 and empty text as the general
    // reader's ChannelEntry.
    qint64 channel = 0;
    double hz = 0.0;
    qint64 campers = 0;
    QStringView location;
    QStringView address;
    QStringView name;
    QStringView mode;
    QStringView connectedTime;
    QStringView extension;
};

// On success the cursor stands just past the closing brace; on failure fields may be partly filled
// and must be thrown away.
bool readObject(Cursor &cursor, Fields &fields)
{
    if (!cursor.take(u'{'))
        return false;
    unsigned seen = 0;
    // An empty object is accepted and leaves every field at its default.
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
        // Only a string or a number may follow the colon, for any key: true, false, null, an
        // object or an array fails even under an unknown key.
        const char16_t next = cursor.peek();
        if (next == u'"') {
            QStringView value;
            if (!cursor.string(value))
                return false;
            // In a do-while, continue jumps to the loop condition, so the comma check after a
            // skipped value still runs.
            if (key == KeyOther)
                continue;
            if (!isTextKey(key))
                return false;
            switch (key) {
            case KeyLocation: fields.location = value; break;
            case KeyAddress: fields.address = value; break;
            case KeyName: fields.name = value; break;
            case KeyMode: fields.mode = value; break;
            case KeyTime: fields.connectedTime = value; break;
            case KeyExtension: fields.extension = value; break;
            default: break;
            }
        } else if (next == u'-' || (next >= u'0' && next <= u'9')) {
            double value = 0.0;
            if (!cursor.number(value))
                return false;
            if (key == KeyOther)
                continue;
            if (key == KeyHz)
                fields.hz = value;
            else if (key == KeyChannel)
                fields.channel = TextUtil::toInteger(value);
            else if (key == KeyCampers)
                fields.campers = TextUtil::toInteger(value);
            else
                return false;
        } else {
            return false;
        }
    } while (cursor.take(u','));
    // A trailing comma, as in {"i":1,}, has already failed: string() found '}' where a key should
    // start.
    return cursor.take(u'}');
}

} // namespace

// Only a line that is the array and nothing else passes, leading and trailing whitespace aside.
std::optional<QList<QStringView>> objects(QStringView line, qsizetype keep, qsizetype *count)
{
    Cursor cursor(line);
    if (!cursor.take(u'['))
        return std::nullopt;
    QList<QStringView> spans;
    qsizetype seen = 0;
    if (!cursor.take(u']')) {
        do {
            Fields fields;
            // Spaces are skipped before the start is taken, so each span begins at its '{'.
            cursor.skipSpace();
            const qsizetype start = cursor.at();
            if (!readObject(cursor, fields))
                return std::nullopt;
            // A line of millions of entries costs its reading and no more.
            if (seen++ < keep)
                spans.append(line.sliced(start, cursor.at() - start));
        } while (cursor.take(u','));
        if (!cursor.take(u']'))
            return std::nullopt;
    }
    // Text after the closing bracket, such as a second array, fails the line.
    if (!cursor.atEnd())
        return std::nullopt;
    // *count is written only on success; after nullopt it keeps whatever the caller put in it.
    if (count)
        *count = seen;
    return spans;
}

// The result of readObject is not checked: the object must be a span that objects() already
// accepted, which reads again exactly as before.
UsersPage::ChannelEntry entryOf(QStringView object)
{
    Cursor cursor(object);
    Fields fields;
    readObject(cursor, fields);
    UsersPage::ChannelEntry entry;
    entry.channel = fields.channel;
    entry.hz = fields.hz;
    entry.campers = fields.campers;
    bool cut = false;
    // One cut flag is shared by all six fields, so the entry is marked when any of them was
    // shortened.
    entry.address = UsersPage::keptText(fields.address, &cut);
    entry.mode = UsersPage::keptText(fields.mode, &cut);
    entry.connectedTime = UsersPage::keptText(fields.connectedTime, &cut);
    entry.extension = UsersPage::keptText(fields.extension, &cut);
    // Location and name are kept to length before they are percent-decoded, in the same order as
    // UsersPage::readEntry.
    entry.location = UsersPage::percentDecoded(UsersPage::keptText(fields.location, &cut));
    entry.name = UsersPage::percentDecoded(UsersPage::keptText(fields.name, &cut));
    entry.cut = cut;
    return entry;
}

// count is passed through to objects(), so it holds the entries in the line, not just the ones
// kept.
std::optional<QList<UsersPage::ChannelEntry>> read(QStringView line, qsizetype keep, qsizetype *count)
{
    const auto spans = objects(line, keep, count);
    if (!spans)
        return std::nullopt;
    QList<UsersPage::ChannelEntry> entries;
    // objects() already limited the spans to keep, so this reserve is bounded by it.
    entries.reserve(spans->size());
    for (const QStringView object : *spans)
        entries.append(entryOf(object));
    return entries;
}

} // namespace UsersLineReader
