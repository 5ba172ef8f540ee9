#include "polling/StatusPage.h"

#include "platform/TextUtil.h"
#include "polling/KiwiSDRClass.h"
#include "polling/UsersPage.h"

#include <QStringDecoder>
#include <QStringView>
#include <QVarLengthArray>

#include <optional>
#include <utility>

namespace StatusPage {

namespace {

// The page's keys are a few letters; a longer key is no key of it and is
// not decoded.
constexpr qsizetype longestKeyBytes = 64;

// The bytes of a value that can make up its kept start. A UTF-8 sequence,
// well-formed or not, is at most four bytes and gives at least one
// character, so these hold more characters than are kept, and a sequence
// cut at their end lies past them.
constexpr qsizetype valueBytesDecoded = 4 * (UsersPage::maxFieldChars + 2);

// The two sides of the one separator in the bytes; none when they hold no
// separator or more than one. Found in place: a reply of separators alone
// must not become a list of millions of pieces.
std::optional<std::pair<QByteArrayView, QByteArrayView>> twoPieces(QByteArrayView bytes, char separator)
{
    const qsizetype at = bytes.indexOf(separator);
    if (at < 0 || bytes.indexOf(separator, at + 1) >= 0)
        return std::nullopt;
    return std::pair{bytes.first(at), bytes.sliced(at + 1)};
}

// The page's keys in their documented order (the first match wins) and
// the text or number field each one fills; "snr" fills two.
struct Key {
    QStringView name;
    QString KiwiSDRClass::*text = nullptr;
    qint64 KiwiSDRClass::*number = nullptr;
};
constexpr Key keys[] = {
    {u"status", &KiwiSDRClass::status},
    {u"offline", &KiwiSDRClass::offline},
    {u"name", &KiwiSDRClass::name},
    {u"gps_good", nullptr, &KiwiSDRClass::gps_good},
    {u"fixes", nullptr, &KiwiSDRClass::fixes},
    {u"fixes_min", nullptr, &KiwiSDRClass::fixes_min},
    {u"fixes_hour", nullptr, &KiwiSDRClass::fixes_hour},
    {u"sw_version", &KiwiSDRClass::sw_version},
    {u"antenna", &KiwiSDRClass::antenna},
    {u"uptime", nullptr, &KiwiSDRClass::uptime},
};
constexpr QStringView snrKey = u"snr";

// Reads the page in place, as bytes: only the keys and the kept start of
// each value become text, so a page of megabytes is never copied whole.
class PageReader
{
public:
    explicit PageReader(KiwiSDRClass &state)
        : m_state(state)
    {
    }

    void readLine(QByteArrayView line)
    {
        const auto pieces = twoPieces(line, '=');
        if (!pieces || pieces->first.size() > longestKeyBytes)
            return;
        QVarLengthArray<QChar, longestKeyBytes> buffer(pieces->first.size());
        const QStringView key(buffer.data(), m_utf8.appendToBuffer(buffer.data(), pieces->first));
        const QByteArrayView value = pieces->second;
        for (const Key &known : keys) {
            if (!TextUtil::equals(key, known.name))
                continue;
            if (known.text)
                storeText(known.name, value, m_state.*known.text);
            else
                m_state.*known.number = number(value);
            return;
        }
        if (TextUtil::equals(key, snrKey))
            storeSnr(value);
    }

    QStringList cutKeys;

private:
    // The value's text up to maxFieldChars characters; *cut set when
    // something was left out.
    QString text(QByteArrayView value, bool *cut = nullptr)
    {
        const QString start = m_utf8.decode(value.first(qMin(value.size(), valueBytesDecoded)));
        if (start.size() <= UsersPage::maxFieldChars)
            return start;
        if (cut)
            *cut = true;
        return TextUtil::leading(start, UsersPage::maxFieldChars).toString();
    }

    // A number is read from its first characters only, so the kept start serves.
    qint64 number(QByteArrayView value) { return TextUtil::toInteger(text(value)); }

    void storeText(QStringView key, QByteArrayView value, QString &field)
    {
        bool cut = false;
        field = text(value, &cut);
        if (cut && !cutKeys.contains(key))
            cutKeys.append(key.toString());
    }

    void storeSnr(QByteArrayView value)
    {
        const auto pieces = twoPieces(value, ',');
        if (!pieces)
            return;
        m_state.snr1 = number(pieces->first);
        m_state.snr2 = number(pieces->second);
    }

    KiwiSDRClass &m_state;
    // Each piece on its own, a byte order mark in it kept as a character,
    // as in the page read as one text.
    QStringDecoder m_utf8{QStringDecoder::Utf8,
                          QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
};

} // namespace

QStringList apply(QByteArrayView content, KiwiSDRClass &state)
{
    // Read as one UTF-8 text, the page's own byte order mark is no character.
    if (content.startsWith("\xEF\xBB\xBF"))
        content = content.sliced(3);
    PageReader reader(state);
    for (qsizetype start = 0;;) {
        const qsizetype end = content.indexOf('\n', start);
        reader.readLine(content.sliced(start, (end < 0 ? content.size() : end) - start));
        if (end < 0)
            break;
        start = end + 1;
    }
    return reader.cutKeys;
}

} // namespace StatusPage
