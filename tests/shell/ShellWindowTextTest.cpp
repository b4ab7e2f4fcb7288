// The shell's windows' texts in the faces installed here: each caption whole
// and on its own.

#include "shell/About.h"
#include "shell/Backup.h"
#include "shell/MasterFilter.h"
#include "shell/Restore.h"
#include "tests/shell/MainWindowSupport.h"
#include "tests/support/WindowText.h"

#include <gtest/gtest.h>

#include <memory>

using namespace lumadex;
using namespace lumadex::test;

TEST(ShellWindowTextTest, EveryCaptionStandsWholeAndOnItsOwn)
{
    OpenShellDatabase db;
    const QStringList faults = windowTextFaults({
        [] { return std::make_unique<AboutBox>(); },
        [] { return std::make_unique<BackupWindow>(); },
        [] { return std::make_unique<RestoreWindow>(); },
        [] { return std::make_unique<MasterFilterWindow>(); },
    });
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}
