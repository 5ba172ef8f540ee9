/*
 * Loads the TLS fixtures from the directory fixed at build time and pairs each certificate with
 * its key to make a server identity.
 */
#include "support/TestCertificates.h"

#include <QFile>

namespace {

using TestCertificates::fixture;

LocalHttpServer::TlsIdentity identity(const char *certificate, const char *key)
{
    // Every key is parsed as an EC key in PEM form.
    return {QSslCertificate(fixture(certificate), QSsl::Pem), QSslKey(fixture(key), QSsl::Ec, QSsl::Pem)};
}

} // namespace

namespace TestCertificates {

QByteArray fixture(const char *fileName)
{
    // The macro is a string literal, joined with the slash at compile time.
    QFile file(QStringLiteral(TARNWICK_TLS_FIXTURES "/") + QLatin1String(fileName));
    // A fixture that cannot be read stops the run instead of giving empty bytes.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("The TLS fixture %s cannot be read", qPrintable(file.fileName()));
    return file.readAll();
}

QSslCertificate authority()
{
    return QSslCertificate(fixture("ca.pem"), QSsl::Pem);
}

LocalHttpServer::TlsIdentity secureTest()
{
    return identity("server.pem", "server.key");
}

LocalHttpServer::TlsIdentity otherName()
{
    return identity("other-name.pem", "other-name.key");
}

LocalHttpServer::TlsIdentity untrusted()
{
    return identity("untrusted.pem", "untrusted.key");
}

LocalHttpServer::TlsIdentity named(const char *name)
{
    // For "x" this reads x.pem and x.key; the temporaries last until the call ends, so the
    // constData pointers stay valid.
    const QByteArray file(name);
    return identity((file + ".pem").constData(), (file + ".key").constData());
}

} // namespace TestCertificates
