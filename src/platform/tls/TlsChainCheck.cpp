/*
 * Checks a server's certificate chain inside the TLS library's handshake and collects every reason
 * for refusing it, instead of stopping at the first one. install() makes verify() the context's
 * chain callback. verify() finds the check attached to the connection, then swaps in
 * verifyWithinBounds(), which prices the built chain's name-constraint comparisons before handing
 * it to the library's own verification, and note(), which records each error and lets verification
 * go on. Afterwards checkNames() compares the server's certificate with the host, and reasons()
 * merges the host and chain reasons. attach() must run before the handshake, or verify() refuses
 * the chain.
 */
#include "platform/tls/TlsChainCheck.h"

#include "platform/CertificateNames.h"

#include <QHostAddress>

#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <utility>

namespace {

// Allocated once, on first use, through a static whose initialisation C++ makes thread-safe, so
// attach() and of() always use the same slot.
int exDataIndex()
{
    static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

struct GeneralNamesFree
{
    void operator()(GENERAL_NAMES *names) const { GENERAL_NAMES_free(names); }
};
using GeneralNames = std::unique_ptr<GENERAL_NAMES, GeneralNamesFree>;

struct NameConstraintsFree
{
    void operator()(NAME_CONSTRAINTS *constraints) const { NAME_CONSTRAINTS_free(constraints); }
};

GeneralNames alternativeNamesOf(X509 *certificate)
{
    return GeneralNames(
        static_cast<GENERAL_NAMES *>(X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr)));
}

// isServers: the server's certificate, whose common names the library
// also compares as host names.
TlsChainCheck::Names namesAndConstraintsOf(X509 *certificate, bool isServers)
{
    TlsChainCheck::Names counted;
    // Worked example: a server's certificate with 3 subject entries and 10 alternative names
    // counts 3 * 2 + 10 = 16 names.
    counted.names = X509_NAME_entry_count(X509_get_subject_name(certificate)) * (isServers ? 2 : 1);
    if (const GeneralNames alternative = alternativeNamesOf(certificate))
        counted.names += sk_GENERAL_NAME_num(alternative.get());
    const std::unique_ptr<NAME_CONSTRAINTS, NameConstraintsFree> constraints(
        static_cast<NAME_CONSTRAINTS *>(X509_get_ext_d2i(certificate, NID_name_constraints, nullptr, nullptr)));
    // A certificate without the extension keeps zero constraints, so it adds nothing to
    // nameComparisons() for the names below it.
    if (constraints) {
        counted.constraints = sk_GENERAL_SUBTREE_num(constraints->permittedSubtrees)
            + sk_GENERAL_SUBTREE_num(constraints->excludedSubtrees);
    }
    return counted;
}

QString textOf(const ASN1_STRING *text)
{
    unsigned char *utf8 = nullptr;
    // ASN1_STRING_to_UTF8 allocates the converted text and returns its length, or a negative value
    // on failure; an unconvertible string becomes an empty QString, and the buffer is freed only
    // after it is copied.
    const int length = ASN1_STRING_to_UTF8(&utf8, text);
    if (length < 0)
        return {};
    const QString decoded = QString::fromUtf8(reinterpret_cast<const char *>(utf8), length);
    OPENSSL_free(utf8);
    return decoded;
}

QString addressOf(const ASN1_OCTET_STRING *bytes)
{
    const unsigned char *data = ASN1_STRING_get0_data(bytes);
    // An IP address alternative name holds 4 bytes for IPv4 or 16 for IPv6; any other length
    // yields an empty string.
    switch (ASN1_STRING_length(bytes)) {
    case 4:
        // The bytes are assembled big-endian: 192, 0, 2, 1 becomes 0xC0000201, which QHostAddress
        // prints as 192.0.2.1.
        return QHostAddress(quint32(data[0]) << 24 | quint32(data[1]) << 16 | quint32(data[2]) << 8 | data[3])
            .toString();
    case 16:
        return QHostAddress(data).toString();
    default:
        return {};
    }
}

CertificateNames certificateNamesOf(X509 *certificate)
{
    QStringList commonNames;
    const X509_NAME *subject = X509_get_subject_name(certificate);
    // X509_NAME_get_index_by_NID returns the next common-name entry after at, or -1 when none is
    // left, so every common name is taken in order.
    for (int at = X509_NAME_get_index_by_NID(subject, NID_commonName, -1); at >= 0;
         at = X509_NAME_get_index_by_NID(subject, NID_commonName, at)) {
        commonNames << textOf(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, at)));
    }
    CertificateNames::AlternativeNames alternativeNames;
    if (const GeneralNames alternative = alternativeNamesOf(certificate)) {
        for (int at = 0; at < sk_GENERAL_NAME_num(alternative.get()); ++at) {
            const GENERAL_NAME *name = sk_GENERAL_NAME_value(alternative.get(), at);
            // Only DNS, email and IP address entries are kept; every other kind of alternative
            // name is skipped.
            if (name->type == GEN_DNS)
                alternativeNames.insert(QSsl::AlternativeNameEntryType::DnsEntry, textOf(name->d.dNSName));
            else if (name->type == GEN_EMAIL)
                alternativeNames.insert(QSsl::AlternativeNameEntryType::EmailEntry, textOf(name->d.rfc822Name));
            else if (name->type == GEN_IPADD)
                alternativeNames.insert(QSsl::AlternativeNameEntryType::IpAddressEntry, addressOf(name->d.iPAddress));
        }
    }
    return CertificateNames(std::move(commonNames), std::move(alternativeNames));
}

// The words Qt had for the reasons it named, which the Debug tab has shown
// all along; null for the others.
const char *qtWordsFor(int verifyError)
{
    switch (verifyError) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        return "The issuer certificate could not be found";
    case X509_V_ERR_UNABLE_TO_DECRYPT_CERT_SIGNATURE:
        return "The certificate signature could not be decrypted";
    case X509_V_ERR_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY:
        return "The public key in the certificate could not be read";
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
        return "The signature of the certificate is invalid";
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return "The certificate is not yet valid";
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return "The certificate has expired";
    case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD:
        return "The certificate's notBefore field contains an invalid time";
    case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD:
        return "The certificate's notAfter field contains an invalid time";
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        return "The certificate is self-signed, and untrusted";
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return "The root certificate of the certificate chain is self-signed, and untrusted";
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        return "The issuer certificate of a locally looked up certificate could not be found";
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return "No certificates could be verified";
    case X509_V_ERR_INVALID_CA:
        return "One of the CA certificates is invalid";
    case X509_V_ERR_PATH_LENGTH_EXCEEDED:
        return "The basicConstraints path length parameter has been exceeded";
    case X509_V_ERR_INVALID_PURPOSE:
        return "The supplied certificate is unsuitable for this purpose";
    case X509_V_ERR_CERT_UNTRUSTED:
        return "The root CA certificate is not trusted for this purpose";
    case X509_V_ERR_CERT_REJECTED:
        return "The root CA certificate is marked to reject the specified purpose";
    default:
        return nullptr;
    }
}

QString whoseCertificate(int depth)
{
    // Depth 0 is the server's certificate; any greater depth is an authority above it.
    return depth == 0 ? QStringLiteral("The server's certificate") : QStringLiteral("An authority's certificate of the chain");
}

QString digestOf(X509 *certificate)
{
    int digest = NID_undef;
    X509_get_signature_info(certificate, &digest, nullptr, nullptr, nullptr);
    // The two digests named here get their usual spelling; any other digest prints the library's
    // short name for its NID.
    switch (digest) {
    case NID_sha1:
        return QStringLiteral("SHA-1");
    case NID_md5:
        return QStringLiteral("MD5");
    default:
        return QString::fromLatin1(OBJ_nid2sn(digest));
    }
}

QString keyOf(X509 *certificate)
{
    const EVP_PKEY *key = X509_get0_pubkey(certificate);
    // Without a readable key, the reason reads "has a key, too weak…"; otherwise it reads, for
    // example, "has a 1024-bit RSA key, too weak…".
    if (!key)
        return QStringLiteral("key");
    return QStringLiteral("%1-bit %2 key").arg(EVP_PKEY_get_bits(key)).arg(QLatin1String(EVP_PKEY_get0_type_name(key)));
}

QString reasonFor(int verifyError, X509 *certificate, int depth)
{
    // Qt's words are tried first, so a reason Qt named reads as before. The switch below words
    // three kinds of error itself, and the library's string covers the rest.
    if (const char *qtWords = qtWordsFor(verifyError))
        return QLatin1String(qtWords);
    switch (verifyError) {
    case X509_V_ERR_CERT_CHAIN_TOO_LONG:
        return QStringLiteral("The certificate chain has more than %1 intermediate certificates")
            .arg(TlsChainCheck::maxIntermediates);
    case X509_V_ERR_CA_MD_TOO_WEAK:
        // certificate is null when verify() words an error that note() was never told of; the
        // library's words are used then.
        if (certificate) {
            return QStringLiteral("%1 is signed with %2, a digest too weak for the TLS library's security level")
                .arg(whoseCertificate(depth), digestOf(certificate));
        }
        break;
    case X509_V_ERR_EE_KEY_TOO_SMALL:
    case X509_V_ERR_CA_KEY_TOO_SMALL:
        if (certificate) {
            return QStringLiteral("%1 has a %2, too weak for the TLS library's security level")
                .arg(whoseCertificate(depth), keyOf(certificate));
        }
        break;
    default:
        break;
    }
    // Only the first letter is raised, so every reason starts with a capital like the others.
    QString words = QString::fromLatin1(X509_verify_cert_error_string(verifyError));
    if (!words.isEmpty())
        words[0] = words[0].toUpper();
    return words;
}

} // namespace

void TlsChainCheck::install(SSL_CTX *context)
{
    // With SSL_VERIFY_PEER, the handshake fails whenever verify() returns 0. The callback replaces
    // the library's whole chain verification.
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    // A longer chain fails with X509_V_ERR_CERT_CHAIN_TOO_LONG, which reasonFor() words with this
    // same bound.
    SSL_CTX_set_verify_depth(context, maxIntermediates);
    SSL_CTX_set_cert_verify_callback(context, &TlsChainCheck::verify, nullptr);
}

TlsChainCheck::TlsChainCheck(QString host)
    : m_host(std::move(host))
{
}

void TlsChainCheck::attach(SSL *connection)
{
    // Stored under exDataIndex(), where of() looks for it from within the verification callbacks.
    SSL_set_ex_data(connection, exDataIndex(), this);
}

QStringList TlsChainCheck::reasons() const
{
    QStringList all;
    // A host mismatch comes first, then the chain reasons in the order they were found. The names
    // refusal is reported only when nothing else is, and checkNames() sets it only when Qt's host
    // check passed.
    if (!m_hostMismatch.isEmpty())
        all << m_hostMismatch;
    all += m_chainReasons;
    if (all.isEmpty() && !m_namesRefusal.isEmpty())
        all << m_namesRefusal;
    return all;
}

qint64 TlsChainCheck::nameComparisons(const QList<Names> &chain)
{
    qint64 comparisons = 0;
    qint64 namesBelow = 0;
    // Walks from the server's certificate upwards, so namesBelow holds the names of every
    // certificate below the current one. Example: a leaf with 100 names, an intermediate with 20
    // names and 30 constraints, and a root with 5 names and 10 constraints give 0 + 100 * 30 + 120
    // * 10 = 4200. qint64 keeps such products from overflowing int.
    for (const Names &certificate : chain) {
        comparisons += namesBelow * certificate.constraints;
        namesBelow += certificate.names;
    }
    return comparisons;
}

TlsChainCheck *TlsChainCheck::of(X509_STORE_CTX *store)
{
    // The library keeps the SSL being verified in the store's ex data at this index; a store tied
    // to no connection yields null.
    const auto *connection =
        static_cast<const SSL *>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    return connection ? static_cast<TlsChainCheck *>(SSL_get_ex_data(connection, exDataIndex())) : nullptr;
}

int TlsChainCheck::verify(X509_STORE_CTX *store, void *)
{
    TlsChainCheck *check = of(store);
    // A connection made without a check of its own is never trusted.
    if (!check)
        return 0;
    // Must be read before the next line replaces it, or verifyWithinBounds() would end up calling
    // itself instead of the library's verification.
    check->m_libraryVerify = X509_STORE_CTX_get_verify(store);
    X509_STORE_CTX_set_verify(store, &TlsChainCheck::verifyWithinBounds);
    X509_STORE_CTX_set_verify_cb(store, &TlsChainCheck::note);
    // note() lets every reason it is told of pass, so a failure here is
    // one the library could not tell it of.
    const bool checked = X509_verify_cert(store) > 0;
    // Only when note() recorded nothing. A failure that still reports X509_V_OK gets a generic
    // reason, so a refusal never comes without words.
    if (!checked && check->m_chainReasons.isEmpty()) {
        const int error = X509_STORE_CTX_get_error(store);
        check->noteReason(error == X509_V_OK ? QStringLiteral("The certificate chain could not be checked")
                                             : reasonFor(error, nullptr, 0));
    }
    // The host is checked even after a chain failure, so all the reasons are reported at once.
    check->checkNames(X509_STORE_CTX_get0_cert(store));
    // Acceptance needs both the library's success and no reason at all, including a host mismatch
    // or a names refusal.
    if (checked && check->reasons().isEmpty())
        return 1;
    // The alert the library sends the server follows the error kept here.
    if (X509_STORE_CTX_get_error(store) == X509_V_OK)
        X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
    return 0;
}

int TlsChainCheck::verifyWithinBounds(X509_STORE_CTX *store)
{
    TlsChainCheck *check = of(store);
    const STACK_OF(X509) *chain = X509_STORE_CTX_get0_chain(store);
    QList<Names> counted;
    // Index 0 of the built chain is the server's certificate, so only its subject is counted
    // twice.
    for (int at = 0; at < sk_X509_num(chain); ++at)
        counted << namesAndConstraintsOf(sk_X509_value(chain, at), at == 0);
    const qint64 comparisons = nameComparisons(counted);
    // Runs before the library's verification, so an over-priced chain is refused without any of
    // its signatures or constraints being checked.
    if (comparisons > maxNameComparisons) {
        check->noteReason(QStringLiteral("The certificate chain would take %1 comparisons of its names with its "
                                         "name constraints, more than the %2 checked")
                              .arg(comparisons)
                              .arg(maxNameComparisons));
        // Setting an error here keeps verify() from replacing it with
        // X509_V_ERR_APPLICATION_VERIFICATION, and the reason noted above keeps verify() from
        // adding a generic one.
        X509_STORE_CTX_set_error(store, X509_V_ERR_UNSPECIFIED);
        return 0;
    }
    return check->m_libraryVerify(store);
}

int TlsChainCheck::note(int ok, X509_STORE_CTX *store)
{
    // A step that passed is left as the library decided.
    if (ok)
        return ok;
    if (TlsChainCheck *check = of(store)) {
        // The reason is worded from the certificate that failed and its depth; repeats collapse in
        // noteReason().
        check->noteReason(reasonFor(X509_STORE_CTX_get_error(store), X509_STORE_CTX_get_current_cert(store),
                                    X509_STORE_CTX_get_error_depth(store)));
    }
    // Goes on to find the other reasons; verify() refuses the chain.
    return 1;
}

void TlsChainCheck::noteReason(const QString &reason)
{
    // The linear search keeps the order in which reasons were first seen; the same expiry met at
    // two steps is listed once.
    if (!m_chainReasons.contains(reason))
        m_chainReasons << reason;
}

void TlsChainCheck::checkNames(X509 *certificate)
{
    // Without a server's certificate, no host reason is set.
    if (!certificate)
        return;
    const CertificateNames names = certificateNamesOf(certificate);
    // A mismatch takes Qt's wording and skips refusalFor(); only a host that matches is asked
    // whether CertificateNames refuses it.
    if (!names.matchesAnyName(m_host))
        m_hostMismatch = QStringLiteral("The host name did not match any of the valid hosts for this certificate");
    else
        m_namesRefusal = names.refusalFor(m_host);
}
