#pragma once

#include <QString>

class KiwiSDRClass;

// The receiver's /status page: key=value lines read into its KiwiSDRClass.
namespace StatusPage {

// Stores every known key's value; unknown keys and malformed lines change
// nothing, and a key missing from the page keeps its earlier value.
void apply(const QString &content, KiwiSDRClass &state);

} // namespace StatusPage
