// lumadex-setup: a new program folder, and its usage for any other call.

#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "shell/Db.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace lumadex;

namespace {

// exitCode stays -1 when the run times out or does not exit normally; on a timeout out and err
// also stay empty.
struct SetupRun {
    int exitCode = -1;
    QString out;
    QString err;
};

SetupRun runSetup(const QStringList& arguments, const QString& workingFolder)
{
    QProcess p;
    p.setWorkingDirectory(workingFolder);
    // LUMADEX_SETUP_PROGRAM is a build-time macro naming the program; the working folder is a
    // temporary one, so anything written relative to it can be checked afterwards.
    p.start(QStringLiteral(LUMADEX_SETUP_PROGRAM), arguments);
    SetupRun r;
    // Waits up to sixty seconds; a timed-out run returns before any output is read.
    if (!p.waitForFinished(60000))
        return r;
    // A crash reports -1, which matches no expected code in these tests, so it fails the exit-code
    // check.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

} // namespace

TEST(SetupTest, WithoutAFolderOrWithAnOptionItTellsItsUsageAndCreatesNothing)
{
    // Each case gives the arguments, the expected exit code, and whether the usage must come on
    // stdout (asked-for help, exit 0) or stderr (wrong call, exit 2); an empty string argument
    // counts as a wrong call.
    const struct {
        QStringList arguments;
        int exitCode;
        bool onStdout;
    } cases[] = {
        {{}, 2, false},
        {{QStringLiteral("--help")}, 0, true},
        {{QStringLiteral("-h")}, 0, true},
        {{QStringLiteral("--force")}, 2, false},
        {{QStringLiteral("-x")}, 2, false},
        {{QStringLiteral("")}, 2, false},
        {{QStringLiteral("one"), QStringLiteral("two")}, 2, false},
    };
    for (const auto& c : cases) {
        // A fresh empty working folder for each case lets the last check prove the call created
        // nothing, hidden entries included.
        QTemporaryDir cwd;
        const SetupRun r = runSetup(c.arguments, cwd.path());
        const std::string call = c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(r.exitCode, c.exitCode) << call;
        EXPECT_TRUE((c.onStdout ? r.out : r.err).startsWith(QStringLiteral("usage: lumadex-setup PROGRAM_FOLDER")))
            << call;
        EXPECT_TRUE(QDir(cwd.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) << call;
    }
}

TEST(SetupTest, LaysOutANewProgramFolderAndKeepsWhatExists)
{
    QTemporaryDir cwd;
    const QString folder = QDir(cwd.path()).filePath(QStringLiteral("Lumadex"));
    SetupRun r = runSetup({folder}, cwd.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Points the path functions at the new folder, so databasePath, photosFolder and imagesFolder
    // resolve inside it.
    setProgramFolder(folder);
    {
        auto c = Connection::open(databasePath(), databasePassword());
        EXPECT_NO_THROW(requireProgramTables(*c));
        EXPECT_NO_THROW(c->checkWhole());
        // The inner scope closes this connection before setup runs again; the inserted row is the
        // data the second run must keep.
        c->execute(QStringLiteral("INSERT INTO tblanggota (NIS, Nama) VALUES ('1', 'Ani')"));
    }
    EXPECT_TRUE(QFileInfo(photosFolder()).isDir());
    EXPECT_TRUE(QFileInfo::exists(QDir(imagesFolder()).filePath(QStringLiteral("latar.jpg"))));

    // A second run over the same folder must succeed and leave the earlier row in place.
    r = runSetup({folder}, cwd.path());
    EXPECT_EQ(r.exitCode, 0);
    auto c = Connection::open(databasePath(), databasePassword());
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT Nama FROM tblanggota")).toString(), QStringLiteral("Ani"));
    // The connection is dropped and the program folder cleared before the temporary folder is
    // deleted, so later tests do not resolve paths into it.
    c.reset();
    setProgramFolder(QString());
}

TEST(SetupTest, AnEarlierInstallationKeepsItsCardAndANewSettingsFileOnlyNamesThePaper)
{
    QTemporaryDir cwd;
    const QString folder = QDir(cwd.path()).filePath(QStringLiteral("Lumadex"));
    ASSERT_EQ(runSetup({folder}, cwd.path()).exitCode, 0);
    setProgramFolder(folder);
    const QString ini = QDir(folder).filePath(QStringLiteral("setting.ini"));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Proves the first run wrote the starter card's settings, so the final key check shows
        // that a regenerated file leaves them out.
        EXPECT_TRUE(f.readAll().contains("cmbbarcode2=QR Code")); // the starter card's settings
    }
    // The school has laid out its own card, and its settings file is lost.
    {
        auto c = Connection::open(databasePath(), databasePassword());
        // Values that differ from the starter layout, so a run that reseeded these tables would
        // show up in the checks below.
        c->execute(QStringLiteral("UPDATE ukuran SET Top5 = 1234, PhotoW = 999"));
        c->execute(QStringLiteral("UPDATE templete2 SET Text3 = 'Rombel'"));
    }
    ASSERT_TRUE(QFile::remove(ini));

    ASSERT_EQ(runSetup({folder}, cwd.path()).exitCode, 0);
    auto c = Connection::open(databasePath(), databasePassword());
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT Top5 FROM ukuran")).toDouble(), 1234.0);
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT PhotoW FROM ukuran")).toDouble(), 999.0);
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT Text3 FROM templete2")).toString(), QStringLiteral("Rombel"));
    c.reset();
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList keys;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.contains('='))
            keys << QString::fromUtf8(line.left(line.indexOf('='))).trimmed();
    const QStringList paperKeys{QStringLiteral("cmbkertas"), QStringLiteral("textleft"), QStringLiteral("textright")};
    // The regenerated file must hold exactly these three keys in this order; any other key, the
    // starter card's included, fails the test.
    EXPECT_EQ(keys, paperKeys);
    setProgramFolder(QString());
}
