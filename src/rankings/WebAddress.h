#pragma once

#include <QString>
#include <QUrl>

// Addresses taken from a downloaded list are opened or fetched only as web
// addresses: never a file, a program or another scheme. Text without a
// scheme ("127.0.0.1:8073", "kiwi.example:8073") is plain http, as the
// HTTP socket fetches it.
namespace WebAddress {

// A receiver's address is a host name (at most 253 characters), a port and
// at most a short path; a longer text is taken for no address.
inline constexpr qsizetype longestAddress = 1024;

// False for text longer than longestAddress, for an explicit scheme other
// than http and https, and for text that names no host.
bool isWebAddress(const QString &address);

// The address as the URL to open: plain http when it has no scheme.
QUrl url(const QString &address);

} // namespace WebAddress
