#pragma once

#include <QRegularExpression>
#include <QString>
#include <QTextStream>

// For the tools that runs drive from outside: how full the main window's
// Debug area is, and the last few of its lines that match a pattern, cut
// for a run's report. Each line starts with the tool's name and ": ".
namespace DebugLinesReport {

void print(QTextStream &out, const QString &tool, const QRegularExpression &pattern);

} // namespace DebugLinesReport
