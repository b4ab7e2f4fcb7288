// The desktop's opener as a command of its own: its end tells whether the
// file was opened, and the answer never comes inside open().

#include "platform/FileOpener.h"
#include "tests/support/FakeFileOpener.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace lumadex;

TEST(CommandFileOpener, TheCommandsEndTellsWhetherTheFileWasOpened)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Form Import.xlsx"));
    const struct {
        const char* what;
        QString program; // empty: a script ending with `ending`
        QString ending;
        bool opened;
        const char* reason; // a part of the reason given
    } cases[] = {
        {"ends with 0", QString(), QStringLiteral("exit 0"), true, ""},
        {"ends with an error", QString(), QStringLiteral("exit 3"), false, "exit code 3"},
        {"is killed", QString(), QStringLiteral("kill -KILL $$"), false, "ended abnormally"},
        {"cannot start", folder.filePath(QStringLiteral("no-such-opener")), QString(), false, "did not start"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(folder.filePath(QStringLiteral("arguments")));
        const QString program = c.program.isEmpty()
            ? test::writeOpenerScript(folder.path(), QStringLiteral("opener"), c.ending)
            : c.program;
        CommandFileOpener opener(program, {QStringLiteral("--first")});
        int answers = 0;
        bool opened = !c.opened;
        QString reason;
        opener.open(file, [&](bool o, const QString& why) {
            ++answers;
            opened = o;
            reason = why;
        });
        EXPECT_EQ(answers, 0) << "answered inside open()";
        EXPECT_EQ(opener.running(), 1);
        // The command's end must come; the bound only keeps a broken opener
        // from hanging the suite.
        EXPECT_TRUE(QTest::qWaitFor([&] { return answers > 0; }, 60000));
        QCoreApplication::processEvents();
        EXPECT_EQ(answers, 1);
        EXPECT_EQ(opened, c.opened);
        EXPECT_TRUE(reason.contains(QLatin1String(c.reason))) << reason.toStdString();
        EXPECT_EQ(opener.running(), 0);
        if (c.program.isEmpty()) {
            QFile arguments(folder.filePath(QStringLiteral("arguments")));
            ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
            EXPECT_EQ(QString::fromUtf8(arguments.readAll()), QStringLiteral("--first\n") + file + QLatin1Char('\n'));
        }
    }
}
