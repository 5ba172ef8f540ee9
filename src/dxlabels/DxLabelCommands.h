#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The label commands the editor sends to the receiver, built from its
// fields, and the lines of the export file.
namespace DxLabelCommands {

// What the edit fields and the two pop-ups hold.
struct LabelFields {
    QString gid;
    QString freq;
    QString name;
    QString low;
    QString high;
    QString offset;
    QString notes;
    int modeRow = 0;
    int typeRow = 0;
};

QString labelRequest(qint64 rangeLow, qint64 rangeHigh);

// Nothing when the fields do not make a label change (no id, a frequency
// outside 0 exclusive to 30000 inclusive, no name).
std::optional<QString> modifyCommand(const LabelFields &fields);
std::optional<QString> addCommand(const LabelFields &fields);
std::optional<QString> deleteCommand(const QString &gid);

// A text value as the receiver takes it: percent-encoded, then "x".
QString encodedValue(const QString &text);

QString removeSemicolon(const QString &text);

// One export line: columns 0 to 7 and 10 of a label row, each without ";"
// and with every control character as one blank, joined by ";".
QString exportLine(const QStringList &row);

} // namespace DxLabelCommands
