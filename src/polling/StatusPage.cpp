#include "polling/StatusPage.h"

#include "platform/TextUtil.h"
#include "polling/KiwiSDRClass.h"

#include <QStringTokenizer>
#include <QStringView>

#include <optional>
#include <utility>

namespace StatusPage {

namespace {

// The two sides of the one separator in the text; none when it holds no
// separator or more than one. Found in place: a reply of separators alone
// must not become a list of millions of pieces.
std::optional<std::pair<QStringView, QStringView>> twoPieces(QStringView text, QChar separator)
{
    const qsizetype at = text.indexOf(separator);
    if (at < 0 || text.indexOf(separator, at + 1) >= 0)
        return std::nullopt;
    return std::pair{text.first(at), text.sliced(at + 1)};
}

bool applyNumber(QStringView key, QStringView value, QStringView name, qint64 &field)
{
    if (!TextUtil::equals(key, name))
        return false;
    field = TextUtil::toInteger(value);
    return true;
}

bool applyText(QStringView key, QStringView value, QStringView name, QString &field)
{
    if (!TextUtil::equals(key, name))
        return false;
    field = value.toString();
    return true;
}

void applySnr(QStringView value, KiwiSDRClass &state)
{
    const auto pieces = twoPieces(value, u',');
    if (!pieces)
        return;
    state.snr1 = TextUtil::toInteger(pieces->first);
    state.snr2 = TextUtil::toInteger(pieces->second);
}

void applyLine(QStringView line, KiwiSDRClass &state)
{
    const auto pieces = twoPieces(line, u'=');
    if (!pieces)
        return;
    const auto [key, value] = *pieces;
    // Same order as the page's documented keys; the first match wins.
    if (applyText(key, value, u"status", state.status)
        || applyText(key, value, u"offline", state.offline)
        || applyText(key, value, u"name", state.name)
        || applyNumber(key, value, u"gps_good", state.gps_good)
        || applyNumber(key, value, u"fixes", state.fixes)
        || applyNumber(key, value, u"fixes_min", state.fixes_min)
        || applyNumber(key, value, u"fixes_hour", state.fixes_hour)
        || applyText(key, value, u"sw_version", state.sw_version)
        || applyText(key, value, u"antenna", state.antenna)
        || applyNumber(key, value, u"uptime", state.uptime))
        return;
    if (TextUtil::equals(key, u"snr"))
        applySnr(value, state);
}

} // namespace

void apply(const QString &content, KiwiSDRClass &state)
{
    // Line by line in place, for the same reason.
    for (const QStringView line : QStringView(content).tokenize(u'\n'))
        applyLine(line, state);
}

} // namespace StatusPage
