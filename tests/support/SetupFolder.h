#pragma once
// A program folder laid out by lumadex-setup, as a new installation has it,
// with its database as the process's connection and the shared layout
// discarded before and after. The test target defines LUMADEX_SETUP_PROGRAM
// (the tool's path) and links lumadex_shell.

#include "layout/SharedLayout.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "shell/Db.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace lumadex::test {

class SetupFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        discardSharedLayout();
        QProcess setup;
        setup.start(QStringLiteral(LUMADEX_SETUP_PROGRAM), {folder.path()});
        ASSERT_TRUE(setup.waitForFinished(60000));
        ASSERT_EQ(setup.exitCode(), 0) << setup.readAllStandardError().toStdString();
        setDbConnection(Connection::open(databasePath(), databasePassword()));
    }
    void TearDown() override
    {
        discardSharedLayout();
        closeDbConnection();
    }

    TempProgramFolder folder;
    ScriptedPrompts prompts;
};

} // namespace lumadex::test
