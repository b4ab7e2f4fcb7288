#include "shell/FolderPicker.h"

#include "platform/ui/Prompts.h"

namespace lumadex {

QString BrowseForFolder(QWidget* owner)
{
    return prompts().chooseFolder(owner, QStringLiteral("Select Directory"));
}

QString BrowseForBackupFolder(QWidget* owner, const QString& title)
{
    return prompts().chooseFolder(owner, title);
}

} // namespace lumadex
