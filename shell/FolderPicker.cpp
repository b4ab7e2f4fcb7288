/*
 * Both pickers hand the work to the shared prompts' folder chooser; they differ only in who sets
 * the title.
 */
#include "shell/FolderPicker.h"

#include "platform/ui/Prompts.h"

namespace lumadex {

QString browseForFolder(QWidget* owner)
{
    return prompts().chooseFolder(owner, QStringLiteral("Select Directory"));
}

QString browseForBackupFolder(QWidget* owner, const QString& title)
{
    return prompts().chooseFolder(owner, title);
}

} // namespace lumadex
