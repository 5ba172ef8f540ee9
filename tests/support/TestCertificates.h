#pragma once

#include "support/LocalHttpServer.h"

#include <QSslCertificate>

// The TLS fixtures in tests/support/tls (made by make-certificates.sh):
// the tests' own certificate authority, and the identities an https test
// server can take.
namespace TestCertificates {

// Trusted only where ScopedTestCaTrust is in force.
QSslCertificate authority();
// Issued by the authority for secure.test and *.secure.test.
LocalHttpServer::TlsIdentity secureTest();
// Issued by the authority for other.test only.
LocalHttpServer::TlsIdentity otherName();
// Self-signed, for secure.test and *.secure.test.
LocalHttpServer::TlsIdentity untrusted();

} // namespace TestCertificates
