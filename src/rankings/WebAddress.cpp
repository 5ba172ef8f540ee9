#include "rankings/WebAddress.h"

#include "platform/HttpSocket.h"

#include <QRegularExpression>

namespace WebAddress {

namespace {

// The scheme the text begins with, empty when it has none. "host:8073" is a
// host and a port, not the scheme "host".
QString explicitScheme(const QString &text)
{
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(?![0-9]+(?:[/?#]|$))"));
    const QRegularExpressionMatch match = scheme.match(text);
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

} // namespace

bool isWebAddress(const QString &address)
{
    if (address.size() > longestAddress)
        return false;
    const QString text = address.trimmed();
    const QString scheme = explicitScheme(text);
    if (!scheme.isEmpty() && !HttpSocket::isWebScheme(scheme))
        return false;
    // A text the URL parser rejects still goes on when it names a host: the
    // request then fails as any unreachable receiver does.
    return !url(text).host().isEmpty();
}

QUrl url(const QString &address)
{
    return HttpSocket::urlFromText(address);
}

} // namespace WebAddress
