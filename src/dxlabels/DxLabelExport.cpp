#include "dxlabels/DxLabelExport.h"

#include "dxlabels/DxLabelCommands.h"
#include "platform/TextUtil.h"

#include <QSaveFile>

namespace DxLabelExport {

QString fileText(const QList<QStringList> &rows)
{
    QString text;
    for (const QStringList &row : rows)
        text += DxLabelCommands::exportLine(row) + TextUtil::lineEnd();
    return text;
}

bool write(const QString &path, const QList<QStringList> &rows)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(fileText(rows).toUtf8());
    return file.commit();
}

} // namespace DxLabelExport
