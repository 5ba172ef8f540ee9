#pragma once

#include <QString>

// Where the program's outside addresses point for a whole test run: ports on
// this machine where nothing listens, so no test reaches another address. A
// test that starts a server of its own points an address at it and back here
// when it ends.
namespace TestRunAddresses {

// No test may reach the public receiver directory.
inline const QString directoryUrl = QStringLiteral("http://127.0.0.1:1/public/");
// Nothing listens on the discard port: a test that chooses the Rankings tab
// without a list server of its own reaches no outside address.
inline const QString rankingListUrl = QStringLiteral("http://127.0.0.1:9/");
// The version check of a test that opens the program without a server of its own.
inline const QString versionServer = QStringLiteral("127.0.0.1:9");

} // namespace TestRunAddresses
