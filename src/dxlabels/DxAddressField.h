#pragma once

#include <QString>

#include <optional>

// The editor's address field accepts a pasted "http://host:port" address.
namespace DxAddressField {

struct HostPort {
    QString host;
    QString port; // the number at the start of the port part, as text
};

// The host and port of an "http://" address with exactly one ":" among the
// first 200 characters after the scheme; nothing for anything else.
std::optional<HostPort> splitHttpAddress(const QString &text);

} // namespace DxAddressField
