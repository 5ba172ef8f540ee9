#pragma once

#include <QByteArrayView>
#include <QStringList>

class KiwiSDRClass;

// The receiver's /status page: key=value lines read into its KiwiSDRClass.
namespace StatusPage {

// Stores every known key's value; unknown keys and malformed lines change
// nothing, and a key missing from the page keeps its earlier value. A text
// value is kept to its first UsersPage::maxFieldChars characters, like the
// /users fields. Returns the keys whose value was cut, each once, in page
// order.
QStringList apply(QByteArrayView content, KiwiSDRClass &state);

} // namespace StatusPage
