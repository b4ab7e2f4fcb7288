/*
 * Checks the folder prompts. Each call shows one dialog and records its title. browseForFolder
 * uses "Select Directory", and browseForBackupFolder uses the title it is given. The scripted
 * answers are used in order, and an empty answer comes back as an empty string.
 */
#include "shell/FolderPicker.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace lumadex;

namespace {

TEST(FolderPickerTest, TitlesAndCancel)
{
    test::ScriptedPrompts prompts;
    prompts.folders = {QStringLiteral("/tmp/a"), QString(), QStringLiteral("/srv/b/")};
    EXPECT_EQ(browseForFolder(nullptr), QStringLiteral("/tmp/a"));
    EXPECT_EQ(browseForBackupFolder(nullptr, QStringLiteral("Select backup path")), QString());
    EXPECT_EQ(browseForBackupFolder(nullptr, QStringLiteral("Other")), QStringLiteral("/srv/b/"));
    EXPECT_EQ(prompts.dialogTitles,
              (QStringList{QStringLiteral("Select Directory"), QStringLiteral("Select backup path"),
                           QStringLiteral("Other")}));
}

} // namespace
