#pragma once

#include <QString>

// Addresses taken from a downloaded list are opened or fetched only when
// they are plain web addresses: never a file, a program or another scheme.
namespace WebAddress {

bool isWebAddress(const QString &address);

} // namespace WebAddress
