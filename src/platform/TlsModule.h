#pragma once

#include "platform/TlsSession.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// The program's TLS client, built on OpenSSL, is a module of its own
// (tarnwick-tls.so, beside the program), so that neither it nor the TLS
// library is loaded while the program starts: the first https connection
// loads it, on its TLS thread (TlsThreads), and it stays for the rest of
// the run. What it holds is in src/platform/tls.
namespace TlsModule {

inline constexpr char fileName[] = "tarnwick-tls.so";

// A session for a connection to host: its name or address, sent in the
// handshake (a name) and to be carried by the server's certificate. When
// the module cannot be loaded, the session has failed, and says why.
std::unique_ptr<TlsSession> newSession(const QString &host);

// Loads the module and makes the client's context now, for the benchmark
// that times the first request's parts; empty, or why it could not.
QString prepare();

// For tests: new sessions trust these certificate authorities (PEM) and
// nothing else; nullopt trusts the system's store again.
void setTrustedForTesting(const std::optional<QByteArray> &authoritiesPem);
std::optional<QByteArray> trustedForTesting();

// What the module's entry point (entryName, extern "C") returns. The
// program takes a module only of the version it was built with.
struct Entry
{
    int version;
    // trusted: what setTrustedForTesting set.
    TlsSession *(*newSession)(const QString &host, const std::optional<QByteArray> &trusted);
    QString (*prepare)(const std::optional<QByteArray> &trusted);
};
inline constexpr int entryVersion = 1;
inline constexpr char entryName[] = "tarnwickTlsModule";

} // namespace TlsModule
