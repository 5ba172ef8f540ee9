/*
 * Decides whether a certificate's names cover a host. accepts splits on whether the host parses as
 * an address. Addresses are compared only with IP alternative-name entries. Names are reduced by
 * comparable and matched against DNS entries, or against common names when the certificate has no
 * alternative names. matchesAnyName is the looser union of all of these, and refusalFor words a
 * message from the same decision.
 */
#include "platform/CertificateNames.h"

#include <QHostAddress>
#include <QUrl>

#include <algorithm>

namespace {

// The address a host stands for; null for a name.
QHostAddress addressIn(const QString &host)
{
    // "[::1]" becomes "::1"; text that is not an address yields a null QHostAddress.
    if (host.startsWith(u'[') && host.endsWith(u']'))
        return QHostAddress(host.mid(1, host.size() - 2));
    return QHostAddress(host);
}

// A name as it is compared: ASCII-compatible, lower case, without the dot
// that ends a fully qualified name; empty for what makes no name.
QString comparable(QString name)
{
    // "host.example." is compared as "host.example"; an empty result makes the name match nothing.
    if (name.endsWith(u'.'))
        name.chop(1);
    return QString::fromLatin1(QUrl::toAce(name));
}

bool wildcardMatches(const QString &pattern, qsizetype star, const QString &host)
{
    const qsizetype firstDot = pattern.indexOf(u'.');
    // The star must be the only one and sit just before the first dot: "w*.example.com" passes,
    // "*w.example.com" and "a.*.example.com" fail.
    if (firstDot != star + 1 || pattern.indexOf(u'*', star + 1) >= 0)
        return false;
    if (pattern.startsWith(QLatin1String("xn--"), Qt::CaseInsensitive))
        return false;
    const QString parent = comparable(pattern.mid(firstDot + 1));
    // Two labels at least under the '*': never a whole top-level domain.
    if (!parent.contains(u'.'))
        return false;
    const qsizetype hostDot = host.indexOf(u'.');
    if (hostDot <= 0 || QStringView(host).mid(hostDot + 1) != parent)
        return false;
    return QStringView(host).left(hostDot).startsWith(QStringView(pattern).left(star), Qt::CaseInsensitive);
}

// host: comparable() already.
bool nameMatches(const QString &pattern, const QString &host)
{
    const qsizetype star = pattern.indexOf(u'*');
    if (star >= 0)
        return wildcardMatches(pattern, star, host);
    const QString name = comparable(pattern);
    // An empty comparable form never matches, so a pattern that fails conversion cannot equal
    // anything.
    return !name.isEmpty() && name == host;
}

} // namespace

CertificateNames::CertificateNames(QStringList commonNames, AlternativeNames alternativeNames)
    : m_commonNames(std::move(commonNames))
    , m_alternativeNames(std::move(alternativeNames))
{
}

bool CertificateNames::accepts(const QString &host) const
{
    return addressIn(host).isNull() ? acceptsName(host) : acceptsAddress(host);
}

bool CertificateNames::matchesAnyName(const QString &host) const
{
    if (!addressIn(host).isNull() && acceptsAddress(host))
        return true;
    const QString name = comparable(host);
    const QStringList patterns = m_commonNames + m_alternativeNames.values(QSsl::AlternativeNameEntryType::DnsEntry);
    return !name.isEmpty()
        && std::any_of(patterns.cbegin(), patterns.cend(), [&](const QString &pattern) { return nameMatches(pattern, name); });
}

QString CertificateNames::refusalFor(const QString &host) const
{
    if (accepts(host))
        return {};
    if (!addressIn(host).isNull())
        return QStringLiteral("The IP address %1 is not among the certificate's alternative names").arg(host);
    // The wording follows acceptsName's choice: common name only when there are no alternative
    // names.
    if (m_alternativeNames.isEmpty())
        return QStringLiteral("The host name %1 is not the certificate's common name").arg(host);
    return QStringLiteral("The host name %1 is not among the certificate's alternative names").arg(host);
}

bool CertificateNames::acceptsAddress(const QString &host) const
{
    const QHostAddress address = addressIn(host);
    const QStringList entries = m_alternativeNames.values(QSsl::AlternativeNameEntryType::IpAddressEntry);
    return std::any_of(entries.cbegin(), entries.cend(), [&](const QString &entry) {
        return QHostAddress(entry).isEqual(address, QHostAddress::StrictConversion);
    });
}

bool CertificateNames::acceptsName(const QString &host) const
{
    const QString name = comparable(host);
    if (name.isEmpty())
        return false;
    // Once any alternative name exists, even only IP entries, common names no longer count for a
    // host name.
    const QStringList patterns = m_alternativeNames.isEmpty()
        ? m_commonNames
        : m_alternativeNames.values(QSsl::AlternativeNameEntryType::DnsEntry);
    return std::any_of(patterns.cbegin(), patterns.cend(), [&](const QString &pattern) { return nameMatches(pattern, name); });
}
