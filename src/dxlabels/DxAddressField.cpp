#include "dxlabels/DxAddressField.h"

#include "dxlabels/DxLabelRows.h"
#include "platform/TextUtil.h"

#include <QStringList>

namespace DxAddressField {

std::optional<HostPort> splitHttpAddress(const QString &text)
{
    if (text.left(7).compare(QLatin1String("http://"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QStringList parts = text.mid(7, 200).split(QLatin1Char(':'));
    if (parts.size() != 2)
        return std::nullopt;
    return HostPort{parts.at(0), DxLabelRows::numberText(TextUtil::toNumber(parts.at(1)))};
}

} // namespace DxAddressField
