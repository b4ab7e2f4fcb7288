#include "shell/Restore.h"

#include "layout/SharedLayout.h"
#include "tests/shell/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace lumadex;

namespace {

class RestoreTest : public test::ShellDatabaseTest {
protected:
    QTemporaryDir elsewhere;

    void SetUp() override
    {
        ShellDatabaseTest::SetUp();
        addStudent(QStringLiteral("1"), QStringLiteral("Live"));
    }

    static void addStudent(const QString& nis, const QString& nama)
    {
        dbConnection().execute(QStringLiteral("INSERT INTO tblanggota (NIS, Nama) VALUES (?, ?)"), {nis, nama});
    }
    static QStringList students()
    {
        return test::firstColumn(dbConnection(), QStringLiteral("SELECT Nama FROM tblanggota ORDER BY NIS"));
    }
    QString file(const QString& name) const { return elsewhere.filePath(name); }
    // A good copy: the live database as it stands now.
    QString makeCopy(const QString& name)
    {
        const QString p = file(name);
        dbConnection().backupTo(p);
        return p;
    }
    void writeFile(const QString& p, const QByteArray& bytes)
    {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void restoreThroughWindow(Frmrestore& w, const QString& path)
    {
        w.Text1()->setText(path);
        QTest::mouseClick(w.cmdrestore(), Qt::LeftButton);
    }
    QStringList leftovers() const
    {
        return QDir(folder.file(QStringLiteral("database"))).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }
};

TEST_F(RestoreTest, LooksAsDesigned)
{
    Frmrestore w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Restore"));
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("Label14"))->text(), QStringLiteral("Restore Database"));
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Pilih file database"));
    EXPECT_EQ(w.Command1()->text(), QStringLiteral("..."));
    EXPECT_TRUE(w.Command1()->font().bold());
    EXPECT_EQ(w.cmdrestore()->text(), QStringLiteral("Restore"));
    EXPECT_EQ(w.Command2()->text(), QStringLiteral("Tutup"));
    EXPECT_TRUE(w.Text1()->text().isEmpty());
    EXPECT_FALSE(w.Text1()->isReadOnly());
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    w.Text1()->setText(QStringLiteral("/home/office/Backup - 2021.10.02/base.mdb"));
    test::grabIfAsked(w, "restore");
    QTest::mouseClick(w.Command2(), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(RestoreTest, ValidCopyIsInUseWithoutARestart)
{
    const QString copy = makeCopy(QStringLiteral("copy.mdb"));
    addStudent(QStringLiteral("2"), QStringLiteral("Added after the copy"));
    Connection* before = &dbConnection();

    Frmrestore w;
    w.show();
    restoreThroughWindow(w, copy);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, QStringLiteral("Restore Complete"));
    EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(prompts.messages[0].title, QStringLiteral("Restore"));
    EXPECT_TRUE(w.isVisible());

    EXPECT_EQ(&dbConnection(), before);
    EXPECT_EQ(students(), QStringList{QStringLiteral("Live")});
    // The connection writes to the restored file, which a fresh open sees.
    addStudent(QStringLiteral("3"), QStringLiteral("After restore"));
    auto check = Connection::open(databasePath(), QStringLiteral("sandema"));
    EXPECT_EQ(check->scalar(QStringLiteral("SELECT count(*) FROM tblanggota")).toInt(), 2);
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("base.mdb")});
    // The source is left as it was.
    EXPECT_TRUE(QFileInfo::exists(copy));
}

TEST_F(RestoreTest, RefusedSourcesLeaveTheOldDatabase)
{
    writeFile(file(QStringLiteral("junk.mdb")), QByteArray(8192, 'x'));
    writeFile(file(QStringLiteral("empty.mdb")), QByteArray());
    Connection::create(file(QStringLiteral("otherkey.mdb")), QStringLiteral("another"))
        ->execute(QStringLiteral("CREATE TABLE tblanggota (NIS TEXT)"));
    Connection::create(file(QStringLiteral("notables.mdb")), QStringLiteral("sandema"))
        ->execute(QStringLiteral("CREATE TABLE other (x TEXT)"));
    const QString cases[] = {file(QStringLiteral("junk.mdb")), file(QStringLiteral("empty.mdb")),
                             file(QStringLiteral("otherkey.mdb")), file(QStringLiteral("notables.mdb")),
                             databasePath(), folder.file(QStringLiteral("database/../database/base.mdb"))};
    Frmrestore w;
    w.show();
    for (const QString& source : cases) {
        prompts.messages.clear();
        restoreThroughWindow(w, source);
        ASSERT_EQ(prompts.messages.size(), 1u) << source.toStdString();
        EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Critical);
        EXPECT_EQ(prompts.messages[0].title, QStringLiteral("Restore"));
        EXPECT_NE(prompts.messages[0].text, QStringLiteral("Restore Complete"));
        EXPECT_EQ(students(), QStringList{QStringLiteral("Live")});
        EXPECT_EQ(leftovers(), QStringList{QStringLiteral("base.mdb")});
    }
}

TEST_F(RestoreTest, EmptyBoxAndMissingFile)
{
    Frmrestore w;
    w.show();
    restoreThroughWindow(w, QString());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, QStringLiteral("Pilih File database terlebihdahulu"));
    EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(prompts.messages[0].title, QStringLiteral("Restore"));

    prompts.messages.clear();
    restoreThroughWindow(w, file(QStringLiteral("nothing-here.mdb")));
    restoreThroughWindow(w, elsewhere.path()); // a folder is no file
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(students(), QStringList{QStringLiteral("Live")});
}

TEST_F(RestoreTest, FailedSwapPutsTheOldFileBack)
{
    const QString copy = makeCopy(QStringLiteral("copy.mdb"));
    addStudent(QStringLiteral("2"), QStringLiteral("Second"));
    // Things standing in the way of each step of the swap.
    const QString blockers[] = {QStringLiteral("base.mdb.restore"), QStringLiteral("base.mdb.old")};
    for (const QString& b : blockers) {
        const QString dir = folder.file(QStringLiteral("database/") + b);
        ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/keep")));
        prompts.messages.clear();
        EXPECT_EQ(restoreDatabaseFrom(copy).outcome, RestoreOutcome::Failed) << b.toStdString();
        EXPECT_TRUE(dbConnection().isOpen());
        EXPECT_EQ(students(), (QStringList{QStringLiteral("Live"), QStringLiteral("Second")}));
        QDir(dir).removeRecursively();
    }
    // Once the way is clear the same copy restores.
    EXPECT_EQ(restoreDatabaseFrom(copy).outcome, RestoreOutcome::Restored);
    EXPECT_EQ(students(), QStringList{QStringLiteral("Live")});
}

TEST_F(RestoreTest, ReadOnlySourceGivesAWritableDatabase)
{
    const QString copy = makeCopy(QStringLiteral("ro.mdb"));
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    EXPECT_EQ(restoreDatabaseFrom(copy).outcome, RestoreOutcome::Restored);
    EXPECT_NO_THROW(addStudent(QStringLiteral("9"), QStringLiteral("Writable")));
    EXPECT_EQ(students().size(), 2);
}

TEST_F(RestoreTest, ChooseButtonAndCancel)
{
    Frmrestore w;
    w.show();
    prompts.files = {file(QStringLiteral("first.mdb")), QString()};
    QTest::mouseClick(w.Command1(), Qt::LeftButton);
    EXPECT_EQ(w.Text1()->text(), file(QStringLiteral("first.mdb")));
    EXPECT_EQ(prompts.dialogTitles, QStringList{QStringLiteral("Pilih  Database")});
    // Cancel after a choice shows that choice again, over what was typed.
    w.Text1()->setText(QStringLiteral("typed"));
    QTest::mouseClick(w.Command1(), Qt::LeftButton);
    EXPECT_EQ(w.Text1()->text(), file(QStringLiteral("first.mdb")));

    Frmrestore fresh;
    fresh.show();
    fresh.Text1()->setText(QStringLiteral("typed"));
    QTest::mouseClick(fresh.Command1(), Qt::LeftButton); // cancelled before any choice
    EXPECT_TRUE(fresh.Text1()->text().isEmpty());
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(RestoreTest, LoadedCardLayoutIsDiscarded)
{
    const QString copy = makeCopy(QStringLiteral("copy.mdb"));
    sharedLayout();
    ASSERT_TRUE(sharedLayoutLoaded());
    ASSERT_EQ(restoreDatabaseFrom(copy).outcome, RestoreOutcome::Restored);
    EXPECT_FALSE(sharedLayoutLoaded());
}

} // namespace
