/*
 * Turns the Setup tab's rows into the configured receivers. countedRows keeps, in list order, the
 * rows whose port is a positive number, up to App::maxReceivers. apply then copies them into the
 * application's per-receiver lists. The other functions read the refresh period and build the
 * pop-up menus' row texts.
 */
#include "mainwindow/ReceiverSetup.h"

#include "app/App.h"
#include "platform/TextUtil.h"

namespace ReceiverSetup {

namespace {

// Appends copies of value until list reaches size. A list already that long or longer is left as
// it is, which is why apply never shrinks anything.
template<typename T>
void growTo(QList<T> &list, qsizetype size, const T &value)
{
    while (list.size() < size)
        list.append(value);
}

} // namespace

bool isCounted(const QString &port)
{
    return TextUtil::toNumber(port) > 0;
}

Selection countedRows(const QList<Row> &rows)
{
    Selection selection;
    for (const Row &row : rows) {
        if (!isCounted(row.port))
            continue;
        // Rows past the limit are counted but not kept: with a limit of 2 and three counted rows,
        // the first two are kept and leftOut ends at 1.
        if (selection.receivers.size() < App::maxReceivers)
            selection.receivers.append(row);
        else
            ++selection.leftOut;
    }
    return selection;
}

void apply(App &app, const QList<Row> &receivers)
{
    const qsizetype count = receivers.size();
    // All eight grow together to hold every receiver; none ever shrinks.
    growTo(app.url, count, QString());
    growTo(app.port, count, QString());
    growTo(app.doSave, count, false);
    growTo(app.doNotifyFreqChange, count, false);
    growTo(app.doNotifyLogonOff, count, false);
    growTo(app.numLines, count, qint64(0));
    growTo(app.lastReceivedStatusTimestamp, count, 0.0);
    growTo(app.kiwiStatusMsg, count, QString());
    // Only the five fields a Row carries are written. Each slot's numLines, status timestamp and
    // status message keep what they held before.
    for (qsizetype slot = 0; slot < count; ++slot) {
        const Row &row = receivers.at(slot);
        app.url[slot] = row.address;
        app.port[slot] = row.port;
        app.doSave[slot] = row.save;
        app.doNotifyLogonOff[slot] = row.notifyLogonOff;
        app.doNotifyFreqChange[slot] = row.notifyFreqChange;
    }
    // Set after the writes, so numberOfKiwiSDR never covers slots that were not filled.
    app.numberOfKiwiSDR = count;
}

std::optional<qint64> refreshSeconds(const QString &text)
{
    const qint64 seconds = TextUtil::toInteger(TextUtil::toNumber(text));
    // A text of 0.5 gives 0 seconds and so no period, as does any negative number.
    if (seconds < 1)
        return std::nullopt;
    return seconds;
}

QString logsPopupText(const QString &address, const QString &port)
{
    // The two menus format the same receiver differently: address "host" and port "8073" give
    // "host : 8073" here and "host:8073" in snrPopupText.
    return address + QStringLiteral(" : ") + port;
}

QString snrPopupText(const QString &address, const QString &port)
{
    return address + QLatin1Char(':') + port;
}

} // namespace ReceiverSetup
