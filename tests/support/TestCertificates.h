#pragma once

#include "support/LocalHttpServer.h"

#include <QSslCertificate>

// The TLS fixtures in tests/support/tls (made by make-certificates.sh):
// the tests' own certificate authority, and the identities an https test
// server can take.
namespace TestCertificates {

// The bytes of a file in tests/support/tls.
QByteArray fixture(const char *fileName);

// Trusted only where ScopedTestCaTrust is in force.
QSslCertificate authority();
// Issued by the authority for secure.test and *.secure.test.
LocalHttpServer::TlsIdentity secureTest();
// Issued by the authority for other.test only.
LocalHttpServer::TlsIdentity otherName();
// Self-signed, for secure.test and *.secure.test.
LocalHttpServer::TlsIdentity untrusted();
// The identity in <name>.pem and <name>.key: the certificates whose names
// make-certificates.sh lists for the checks of a host's name.
LocalHttpServer::TlsIdentity named(const char *name);

} // namespace TestCertificates
