#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <openssl/types.h>

// How the client checks the chain of certificates a server sends, within
// the handshake: the TLS library's verification against the trusted
// authorities (TlsContext), with bounds and words of the program's.
// - Between the server's certificate and a trusted root there may be at
//   most maxIntermediates certificates (the library's verify depth). Real
//   chains have at most three, one more where a root is cross-signed.
// - The library compares every name of each certificate with every name
//   constraint of each authority above it, up to 2^20 comparisons for one
//   pair, some of which (internationalised mail names) cost it about 0.15
//   microseconds each: a chain within every other bound could take it most
//   of a second. Once the chain is built, and before any of its signatures
//   or constraints is checked, it is priced: one that would take more than
//   maxNameComparisons is refused with that reason. A browser's verifier
//   stops sooner than the library (Go's at 250,000 comparisons a
//   certificate; here the whole chain may take no more).
// - The check goes on after a reason to find the others, so that the user
//   reads every reason once: Qt's words for those Qt names, the program's
//   own for a chain too long, a digest or a key too weak for the library's
//   security level, and the library's own for the rest. Going on costs at
//   most the signatures of the chain as it was cut, maxIntermediates + 2 of
//   them.
// - The server's certificate must carry the host the URL names, as
//   CertificateNames decides.
//
// A check belongs to one connection, on its thread.
class TlsChainCheck
{
public:
    static constexpr int maxIntermediates = 5;
    // Real chains: a leaf of at most a few hundred names (public authorities
    // issue at most 100), and constraints, where an authority has any, of a
    // few dozen subtrees; a hundred thousand comparisons is far beyond them.
    // For the dearest kind of name this bound costs the library about 40 ms.
    static constexpr qint64 maxNameComparisons = 250'000;

    // Makes the connections of context check their chains with the check
    // attached to them.
    static void install(SSL_CTX *context);

    // host: the name or address the server's certificate must carry.
    explicit TlsChainCheck(QString host);
    // connection's chain is checked by this check, which must outlive its
    // handshake.
    void attach(SSL *connection);

    // Why the chain was refused, each reason once; empty when it was
    // accepted, or not yet checked.
    QStringList reasons() const;

    // A certificate of a chain as name constraints see it.
    struct Names
    {
        qint64 names = 0; // subject entries and alternative names
        qint64 constraints = 0; // permitted and excluded subtrees
    };
    // The comparisons checking the name constraints of chain takes, the
    // server's certificate first: each certificate's names with each
    // constraint of every certificate above it. The library makes no more.
    static qint64 nameComparisons(const QList<Names> &chain);

private:
    static TlsChainCheck *of(X509_STORE_CTX *store);
    static int verify(X509_STORE_CTX *store, void *);
    static int verifyWithinBounds(X509_STORE_CTX *store);
    static int note(int ok, X509_STORE_CTX *store);
    void noteReason(const QString &reason);
    void checkNames(X509 *certificate);

    const QString m_host;
    // The library's own verification of the built chain, run once priced.
    int (*m_libraryVerify)(X509_STORE_CTX *) = nullptr;
    QStringList m_chainReasons;
    // Qt's check of the host, which took the common name too.
    QString m_hostMismatch;
    // CertificateNames' refusal where Qt's check accepted the host.
    QString m_namesRefusal;
};
