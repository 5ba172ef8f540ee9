#pragma once

#include <openssl/ssl.h>

// What the program's TLS client offers a server, held to what the two most
// used browsers offer, so that no server can pick a connection dearer than
// one of theirs:
// - TLS 1.2 and 1.3 only;
// - no finite-field Diffie-Hellman, neither TLS 1.2's DHE suites nor TLS
//   1.3's ffdhe groups: there the server picks the modulus, and a
//   10,000-bit one costs the client about a second of a processor for each
//   handshake. Elliptic-curve key exchange (X25519, P-256, P-384, P-521)
//   stays, with RSA key transport in TLS 1.2 and every TLS 1.3 cipher
//   suite; the dearest group offered, P-384 with the TLS library of Debian
//   12, costs the client about a millisecond;
// - no second handshake on a connection, which TLS 1.2 lets a server ask
//   for as often as it likes: the library answers such a request with its
//   no_renegotiation alert and never sends a new hello (TlsTrafficWatch then
//   ends the exchange);
// - no compression, and no session resumed: every connection makes a full
//   handshake of its own.
namespace TlsOffer {

// Sets context (a client's) to offer what is described above.
void apply(SSL_CTX *context);

} // namespace TlsOffer
