#include "platform/TlsOffer.h"

#include <QSslCipher>

namespace TlsOffer {

bool isOffered(const QSslCipher &cipher)
{
    // OpenSSL's names for the key exchange: ECDH for ECDHE, RSA for RSA key
    // transport, "any" for TLS 1.3, whose exchange the groups decide. DH and
    // DHEPSK are finite-field; the PSK and SRP kinds need what the client
    // never has.
    const QString exchange = cipher.keyExchangeMethod();
    return exchange == QLatin1String("ECDH") || exchange == QLatin1String("RSA") || exchange == QLatin1String("any");
}

QList<QSslEllipticCurve> groups()
{
    // OpenSSL's short names; QSslEllipticCurve knows no NIST alias.
    static const QList<QSslEllipticCurve> offered = [] {
        QList<QSslEllipticCurve> curves;
        for (const char *name : {"X25519", "prime256v1", "secp384r1", "secp521r1"}) {
            const QSslEllipticCurve curve = QSslEllipticCurve::fromShortName(QLatin1String(name));
            if (curve.isValid())
                curves.append(curve);
        }
        return curves;
    }();
    return offered;
}

QSslConfiguration restricted(QSslConfiguration configuration)
{
    QList<QSslCipher> ciphers = configuration.ciphers();
    ciphers.removeIf([](const QSslCipher &cipher) { return !isOffered(cipher); });
    configuration.setCiphers(ciphers);
    configuration.setEllipticCurves(groups());
    return configuration;
}

} // namespace TlsOffer
