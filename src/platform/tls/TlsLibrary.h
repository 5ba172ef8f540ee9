#pragma once

#include <QString>

#include <openssl/bio.h>

#include <memory>

// What the program's TLS code shares over the TLS library (OpenSSL).
namespace TlsLibrary {

struct BioFree
{
    void operator()(BIO *bio) const { BIO_free(bio); }
};
using Bio = std::unique_ptr<BIO, BioFree>;

// The library's errors queued on this thread, in its words, ", " between
// them (as "error:0A000410:SSL routines::sslv3 alert handshake failure");
// the queue is empty afterwards.
QString takeErrors();

} // namespace TlsLibrary
