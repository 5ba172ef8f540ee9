#include "platform/tls/TlsOffer.h"

#include <QByteArray>

#include <openssl/objects.h>

namespace TlsOffer {

namespace {

// The key exchange groups offered, the most used first.
constexpr char groups[] = "X25519:P-256:P-384:P-521";

// Whether a TLS 1.2 cipher suite's key exchange is one the client offers:
// ECDHE and RSA key transport. DHE and DHE-PSK are finite-field; the PSK
// and SRP kinds need what the client never has.
bool isOffered(const SSL_CIPHER *cipher)
{
    const int exchange = SSL_CIPHER_get_kx_nid(cipher);
    return exchange == NID_kx_ecdhe || exchange == NID_kx_rsa;
}

// The library's default TLS 1.2 suites, in its order, less those not
// offered. TLS 1.3's suites name no key exchange ("any"): the groups
// decide it, and the library keeps them apart from this list.
QByteArray offeredTls12Suites(SSL_CTX *context)
{
    QByteArray list;
    const STACK_OF(SSL_CIPHER) *ciphers = SSL_CTX_get_ciphers(context);
    for (int index = 0; index < sk_SSL_CIPHER_num(ciphers); ++index) {
        const SSL_CIPHER *cipher = sk_SSL_CIPHER_value(ciphers, index);
        if (!isOffered(cipher))
            continue;
        if (!list.isEmpty())
            list += ':';
        list += SSL_CIPHER_get_name(cipher);
    }
    return list;
}

} // namespace

void apply(SSL_CTX *context)
{
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_options(context, SSL_OP_ALL | SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
    SSL_CTX_set_session_cache_mode(context, SSL_SESS_CACHE_OFF);
    SSL_CTX_set_mode(context, SSL_MODE_RELEASE_BUFFERS);
    SSL_CTX_set_cipher_list(context, offeredTls12Suites(context).constData());
    SSL_CTX_set1_groups_list(context, groups);
}

} // namespace TlsOffer
