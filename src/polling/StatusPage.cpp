#include "polling/StatusPage.h"

#include "platform/TextUtil.h"
#include "polling/KiwiSDRClass.h"

#include <QStringView>

namespace StatusPage {

namespace {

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
    const auto pieces = value.split(u',');
    if (pieces.size() != 2)
        return;
    state.snr1 = TextUtil::toInteger(pieces[0]);
    state.snr2 = TextUtil::toInteger(pieces[1]);
}

void applyLine(QStringView line, KiwiSDRClass &state)
{
    const auto pieces = line.split(u'=');
    if (pieces.size() != 2)
        return;
    const QStringView key = pieces[0];
    const QStringView value = pieces[1];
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
    for (const QStringView line : QStringView(content).split(u'\n'))
        applyLine(line, state);
}

} // namespace StatusPage
