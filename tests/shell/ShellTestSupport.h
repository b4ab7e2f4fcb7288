#pragma once
// Helpers of the shell's window tests: a program folder with a fresh database
// as the shared connection and scripted prompts, and a picture of a window
// saved for a look by eye.

#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "shell/Db.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WriteFaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace lumadex::test {

// A fixture whose program folder holds database/base.mdb with the shell's
// tables, open as the shared connection until the test ends.
class ShellDatabaseTest : public ::testing::Test {
protected:
    TempProgramFolder folder;
    ScriptedPrompts prompts;

    void SetUp() override
    {
        QDir().mkpath(folder.file(QStringLiteral("database")));
        auto c = Connection::create(databasePath(), QStringLiteral("sandema"));
        createShellTables(*c);
        setDbConnection(std::move(c));
    }
    void TearDown() override { closeDbConnection(); }
};

// The first column of every row the query gives, as text.
inline QStringList firstColumn(Connection& c, const QString& sql)
{
    QStringList out;
    for (Recordset rs = c.query(sql); !rs.eof(); rs.moveNext())
        out << rs.text(0);
    return out;
}

// In the child of runUnderFault: the work goes to the parent's program
// folder, with its database as the shared connection, and the process runs
// as the program started under the fault while the result lives. When the
// fault cannot be set up here the parent is told (notSet() says why).
inline std::unique_ptr<ProgramUnderFault> workForTheParentUnder(const FaultOrder& order)
{
    closeDbConnection();
    setProgramFolder(order.programFolder);
    setDbConnection(Connection::open(databasePath(), QStringLiteral("sandema")));
    auto fault = std::make_unique<ProgramUnderFault>(order.fault);
    if (!fault->notSet().isEmpty())
        passSkipToParent(fault->notSet());
    return fault;
}

// Saves a picture of the window for a look by eye when LUMADEX_GRAB_DIR is set.
inline void grabIfAsked(QWidget& w, const char* name)
{
    const QImage shot = w.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    const QString dir = qEnvironmentVariable("LUMADEX_GRAB_DIR");
    if (!dir.isEmpty())
        shot.save(QDir(dir).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
}

} // namespace lumadex::test
