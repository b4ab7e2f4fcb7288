#pragma once
#include <QString>

namespace lumadex {

// The program folder: the folder of the program's own executable, where
// database/base.mdb, setting.ini, images/ and photos/ live. Tests point it
// at a temporary folder.
QString programFolder();
void setProgramFolder(const QString& folder); // empty: back to the executable's folder

// Paths under the program folder.
QString databasePath();      // database/base.mdb
QString imagesFolder();      // images/
QString photosFolder();      // photos/
QString programFile(const QString& relative);

} // namespace lumadex
