/*
 * Joins the label rows into export text and writes it as UTF-8 through UserFile::replace.
 */
#include "dxlabels/DxLabelExport.h"

#include "dxlabels/DxLabelCommands.h"
#include "platform/TextUtil.h"
#include "platform/UserFile.h"

namespace DxLabelExport {

QString fileText(const QList<QStringList> &rows)
{
    QString text;
    for (const QStringList &row : rows)
        text += DxLabelCommands::exportLine(row) + TextUtil::lineEnd();
    return text;
}

QString write(const QString &path, const QList<QStringList> &rows)
{
    return UserFile::replace(path, fileText(rows).toUtf8());
}

} // namespace DxLabelExport
