/*
 * Builds tab-separated text from cell texts, removing line ends inside cells so that each row
 * stays on one line.
 */
#include "mainwindow/ListText.h"

#include "platform/TextUtil.h"

namespace ListText {

QString copyText(const QList<QStringList> &rows)
{
    const QString lineEnd = TextUtil::lineEnd();
    QString text;
    for (const QStringList &cells : rows) {
        for (qsizetype c = 0; c < cells.size(); ++c) {
            QString cell = cells.at(c);
            text += cell.remove(lineEnd);
            if (c < cells.size() - 1)
                text += QLatin1Char('\t');
        }
        text += lineEnd;
    }
    return text;
}

} // namespace ListText
