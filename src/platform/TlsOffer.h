#pragma once

#include <QList>
#include <QSslConfiguration>
#include <QSslEllipticCurve>

class QSslCipher;

// What the program's TLS client offers a server, held to what the two most
// used browsers offer, so that no server can pick a connection dearer than
// one of theirs:
// - no finite-field Diffie-Hellman, neither TLS 1.2's DHE suites nor TLS
//   1.3's ffdhe groups: there the server picks the modulus, and a
//   10,000-bit one costs the client about a second of a processor for each
//   handshake. Elliptic-curve key exchange (X25519, P-256, P-384, P-521)
//   and RSA key transport stay, with every TLS 1.3 cipher suite; the
//   dearest of them, P-521, costs the client about a millisecond.
// HttpExchange makes no second handshake on a connection, which TLS 1.2
// lets a server ask for as often as it likes.
namespace TlsOffer {

// configuration, with what is offered cut down as above.
QSslConfiguration restricted(QSslConfiguration configuration);

// Whether a cipher suite's key exchange is one the client offers.
bool isOffered(const QSslCipher &cipher);

// The key exchange groups offered, the most used first.
QList<QSslEllipticCurve> groups();

} // namespace TlsOffer
