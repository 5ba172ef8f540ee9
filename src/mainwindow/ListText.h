#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The plain text that "Copy All Text" makes of a list.
namespace ListText {

// One line per row: the cells joined by one TAB, every line (the last too)
// ended by the line end; line ends inside a cell are deleted.
QString copyText(const QList<QStringList> &rows);

} // namespace ListText
