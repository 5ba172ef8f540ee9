#pragma once

#include <QList>
#include <QString>

#include <optional>

class App;

// The rules by which the Setup tab's rows become the configured receivers.
namespace ReceiverSetup {

struct Row {
    QString address;
    QString port;
    bool save = false;
    bool notifyLogonOff = false;
    bool notifyFreqChange = false;
};

struct Selection {
    QList<Row> receivers;  // the counted rows in list order, at most App::maxReceivers
    int leftOut = 0;       // counted rows beyond the limit
};

// A row counts when the number that its port text begins with is above 0.
bool isCounted(const QString &port);

Selection countedRows(const QList<Row> &rows);

// Writes the receivers into the application's per-receiver arrays, growing
// all eight together when needed and never shrinking them, and sets the
// receiver count. Entries beyond the count keep their values.
void apply(App &app, const QList<Row> &receivers);

// The refresh field's whole seconds (2.9 gives 2); none when below 1 second,
// so the polling period never becomes 0 or negative.
std::optional<qint64> refreshSeconds(const QString &text);

// The pop-up menus' row texts of a receiver.
QString logsPopupText(const QString &address, const QString &port);
QString snrPopupText(const QString &address, const QString &port);

} // namespace ReceiverSetup
