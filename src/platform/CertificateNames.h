#pragma once

#include <QMultiMap>
#include <QSsl>
#include <QString>
#include <QStringList>

// Whether a server's certificate was issued for the host a URL names. Qt's
// own check takes the common name first, so it accepted a certificate whose
// alternative names say it is for another host, and an address written as
// a name (DNS:127.0.0.1) for that address. Here, as browsers decide it, a
// certificate that has alternative names is matched by them alone, and an
// address only by an address entry. Two rules stay Qt's, where browsers are
// stricter: a certificate without alternative names is matched by its
// common name for a host name, so that the older receivers' certificates
// still serve; and a '*' matches once, at the end of the leftmost of at
// least three labels (browsers take it only as a whole label), never in an
// international (xn--) label, never for an address.
//
// Holds copies of the names only: a check on any thread touches nothing
// shared.
class CertificateNames
{
public:
    using AlternativeNames = QMultiMap<QSsl::AlternativeNameEntryType, QString>;

    CertificateNames(QStringList commonNames, AlternativeNames alternativeNames);

    // host: a name (international or ACE, any case, a trailing dot or not)
    // or an address (IPv6 in brackets or not).
    bool accepts(const QString &host) const;
    // Whether any name of the certificate, its common names included, or
    // any address entry stands for host: what Qt's own check accepted.
    bool matchesAnyName(const QString &host) const;
    // Why the certificate is not for host, as the Debug tab shows it; empty
    // when it is.
    QString refusalFor(const QString &host) const;

private:
    bool acceptsAddress(const QString &host) const;
    bool acceptsName(const QString &host) const;

    QStringList m_commonNames;
    AlternativeNames m_alternativeNames;
};
