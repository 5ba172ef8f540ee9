#include "platform/TlsModule.h"
#include "platform/tls/TlsConnection.h"
#include "platform/tls/TlsContext.h"

#include <openssl/ssl.h>

// What the program finds by name when it loads the module (TlsModule);
// everything else of the module is hidden.
extern "C" Q_DECL_EXPORT const TlsModule::Entry *tarnwickTlsModule()
{
    static const TlsModule::Entry entry{
        TlsModule::entryVersion,
        [](const QString &host, const std::optional<QByteArray> &trusted) -> TlsSession * {
            return new TlsConnection(host, trusted);
        },
        [](const std::optional<QByteArray> &trusted) {
            QString why;
            SSL_free(TlsContext::newConnection(trusted, why));
            return why;
        },
    };
    return &entry;
}
