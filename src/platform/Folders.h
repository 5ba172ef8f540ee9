#pragma once

#include <QString>

// The folders the program reads and writes.
namespace Folders {

QString preferencesFolder();
QString documentsFolder();
QString applicationDataFolder();
// The folder holding the executable: connection logs and tuning records live here.
QString programFolder();

// Tests point the program's own folder at a temporary one.
void setProgramFolderForTesting(const QString &path);
// Tests point the documents folder at a temporary one (Qt's test mode leaves
// it at the user's own).
void setDocumentsFolderForTesting(const QString &path);
// Test programs run side by side: each gets a preferences folder of its own.
void setPreferencesFolderForTesting(const QString &path);
// Tests give each test process an application-data folder of its own (Qt's
// test mode shares one between all of them).
void setApplicationDataFolderForTesting(const QString &path);

} // namespace Folders
