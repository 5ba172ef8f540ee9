#include "platform/tls/TlsContext.h"

#include "platform/tls/TlsChainCheck.h"
#include "platform/tls/TlsLibrary.h"
#include "platform/tls/TlsOffer.h"

#include <QMutex>
#include <QMutexLocker>

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <memory>

namespace {

struct ContextFree
{
    void operator()(SSL_CTX *context) const { SSL_CTX_free(context); }
};
using Context = std::unique_ptr<SSL_CTX, ContextFree>;

struct Shared
{
    QMutex mutex;
    Context context;
    // What the context trusts instead of the system's store.
    std::optional<QByteArray> trusted;
};

Shared &shared()
{
    static Shared state;
    return state;
}

// The folder of the system's certificates, each found by its subject's
// hash when a chain needs it; a file SSL_CERT_FILE names is read whole
// when there is one, as the library's own defaults would.
bool trustSystemStore(X509_STORE *store)
{
    const QByteArray folder = qEnvironmentVariableIsSet(X509_get_default_cert_dir_env())
        ? qgetenv(X509_get_default_cert_dir_env())
        : QByteArray(X509_get_default_cert_dir());
    if (X509_STORE_load_path(store, folder.constData()) != 1)
        return false;
    const QByteArray file = qgetenv(X509_get_default_cert_file_env());
    if (!file.isEmpty() && X509_STORE_load_file(store, file.constData()) != 1)
        TlsLibrary::takeErrors();
    return true;
}

bool trustOnly(X509_STORE *store, const QByteArray &authoritiesPem)
{
    const TlsLibrary::Bio pem(BIO_new_mem_buf(authoritiesPem.constData(), int(authoritiesPem.size())));
    int added = 0;
    while (X509 *authority = PEM_read_bio_X509(pem.get(), nullptr, nullptr, nullptr)) {
        added += X509_STORE_add_cert(store, authority);
        X509_free(authority);
    }
    // The end of the text reads as an error.
    TlsLibrary::takeErrors();
    return added > 0;
}

Context makeContext(const std::optional<QByteArray> &trusted, QString &why)
{
    Context context(SSL_CTX_new(TLS_client_method()));
    if (context) {
        TlsOffer::apply(context.get());
        TlsChainCheck::install(context.get());
        X509_STORE *store = SSL_CTX_get_cert_store(context.get());
        if (trusted ? trustOnly(store, *trusted) : trustSystemStore(store))
            return context;
    }
    why = QStringLiteral("The TLS library could not be set up: ") + TlsLibrary::takeErrors();
    return {};
}

} // namespace

SSL *TlsContext::newConnection(const std::optional<QByteArray> &trusted, QString &why)
{
    Shared &state = shared();
    const QMutexLocker lock(&state.mutex);
    if (!state.context || trusted != state.trusted) {
        // Connections already made hold the old context and keep what it
        // trusted.
        state.context = makeContext(trusted, why);
        state.trusted = trusted;
    }
    if (!state.context)
        return nullptr;
    // The connection holds a reference to the context of its own.
    SSL *connection = SSL_new(state.context.get());
    if (!connection)
        why = QStringLiteral("The TLS library could not start a connection: ") + TlsLibrary::takeErrors();
    return connection;
}
