#include "platform/tls/TlsLibrary.h"

#include <openssl/err.h>

#include <array>

QString TlsLibrary::takeErrors()
{
    QString text;
    // The library's own texts are at most 256 bytes, ASCII.
    std::array<char, 256> buffer{};
    while (const unsigned long error = ERR_get_error()) {
        if (!text.isEmpty())
            text += QLatin1String(", ");
        ERR_error_string_n(error, buffer.data(), buffer.size());
        text += QLatin1String(buffer.data());
    }
    return text;
}
