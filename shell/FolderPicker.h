#pragma once
// The program's two folder pickers. Both return the chosen folder's full path
// as the dialog gives it, or "" when the operator cancels.

#include <QString>

class QWidget;

namespace lumadex {

// Titled "Select Directory"; used by the photo import.
QString browseForFolder(QWidget* owner);
// Titled by the caller; the backup window passes "Select backup path".
QString browseForBackupFolder(QWidget* owner, const QString& title);

} // namespace lumadex
