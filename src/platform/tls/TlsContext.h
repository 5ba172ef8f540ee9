#pragma once

#include <QByteArray>
#include <QString>

#include <openssl/types.h>

#include <optional>

// The TLS client context every https connection of the program is made
// from: what TlsOffer offers, chains checked by TlsChainCheck against the
// certificate authorities of the system's store. The store is the TLS
// library's folder of the system's certificates (on Debian /etc/ssl/certs,
// or the folder SSL_CERT_DIR names), read a certificate at a time as a
// chain asks for it, so that the first https request reads no more than
// it needs. The context is made by the first connection, on its TLS
// thread, and shared by the threads.
namespace TlsContext {

// A new client connection's protocol state, owned by the caller (SSL_free);
// null when the TLS library cannot make one, why in its words. trusted:
// the certificate authorities (PEM) to trust instead of the system's
// store, for tests; the context is made anew when they change.
SSL *newConnection(const std::optional<QByteArray> &trusted, QString &why);

} // namespace TlsContext
