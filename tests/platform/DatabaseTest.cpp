#include "platform/Database.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace lumadex;

namespace {

class DatabaseTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("base.mdb")); }
    std::unique_ptr<Connection> fresh()
    {
        auto c = Connection::create(path(), QStringLiteral("sandema"));
        c->execute(QStringLiteral("CREATE TABLE t (NIS TEXT COLLATE NOCASE, Nama TEXT COLLATE NOCASE, n INTEGER)"));
        return c;
    }
};

TEST_F(DatabaseTest, OpenRefusesMissingFileAndWrongKey)
{
    EXPECT_THROW(Connection::open(path(), QStringLiteral("sandema")), DbError);
    fresh().reset();
    EXPECT_THROW(Connection::open(path(), QStringLiteral("other")), DbError);
    EXPECT_NO_THROW(Connection::open(path(), QStringLiteral("sandema")));
    // A plain file that is no database is refused too.
    QFile f(dir.filePath(QStringLiteral("junk.mdb")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    EXPECT_THROW(Connection::open(f.fileName(), QStringLiteral("sandema")), DbError);
}

TEST_F(DatabaseTest, BoundValuesAreStoredLiterallyAndComparedWithoutCase)
{
    auto c = fresh();
    const QString evil = QStringLiteral("x' OR '1'='1");
    c->execute(QStringLiteral("INSERT INTO t VALUES (?, ?, ?)"), {evil, QStringLiteral("Jum'at \"x\""), 1});
    c->execute(QStringLiteral("INSERT INTO t VALUES (?, ?, ?)"), {QStringLiteral("abc"), QVariant(), 2});
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT count(*) FROM t WHERE NIS = ?"), {evil}).toInt(), 1);
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT Nama FROM t WHERE NIS = ?"), {evil}).toString(),
              QStringLiteral("Jum'at \"x\""));
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT n FROM t WHERE NIS = ?"), {QStringLiteral("ABC")}).toInt(), 2);
    EXPECT_EQ(c->execute(QStringLiteral("DELETE FROM t WHERE NIS = ?"), {evil}), 1);
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 1);
    EXPECT_THROW(c->execute(QStringLiteral("INSERT INTO t VALUES (?, ?, ?)"), {1}), DbError);
}

TEST_F(DatabaseTest, RecordsetByPositionAndNameNullDistinctFromEmpty)
{
    auto c = fresh();
    c->execute(QStringLiteral("INSERT INTO t VALUES ('1', NULL, 5)"));
    c->execute(QStringLiteral("INSERT INTO t VALUES ('2', '', 6)"));
    Recordset rs = c->query(QStringLiteral("SELECT * FROM t ORDER BY 1"));
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.fieldIndex(QStringLiteral("nama")), 1);
    EXPECT_TRUE(rs.field(QStringLiteral("NAMA")).isNull());
    EXPECT_EQ(rs.field(2).toInt(), 5);
    rs.moveNext();
    EXPECT_FALSE(rs.field(QStringLiteral("nama")).isNull());
    EXPECT_EQ(rs.text(1), QString());
    EXPECT_THROW(rs.field(QStringLiteral("nope")), DbError);
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    EXPECT_THROW(rs.field(0), DbError);
}

TEST_F(DatabaseTest, TransactionRollsBackWhenNotCommitted)
{
    auto c = fresh();
    {
        Transaction t(*c);
        c->execute(QStringLiteral("INSERT INTO t VALUES ('1', 'a', 1)"));
    }
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 0);
    {
        Transaction t(*c);
        c->execute(QStringLiteral("INSERT INTO t VALUES ('1', 'a', 1)"));
        t.commit();
    }
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 1);
    EXPECT_TRUE(c->hasTable(QStringLiteral("T")));
    EXPECT_EQ(c->columns(QStringLiteral("t")), (QStringList{"NIS", "Nama", "n"}));
}

TEST_F(DatabaseTest, BackupWritesACopyThatOpensWithTheKey)
{
    auto c = fresh();
    c->execute(QStringLiteral("INSERT INTO t VALUES ('7', 'copy', 1)"));
    const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
    c->backupTo(copy);
    c->execute(QStringLiteral("INSERT INTO t VALUES ('8', 'later', 1)"));
    c->backupTo(copy); // replaces
    auto other = Connection::open(copy, QStringLiteral("sandema"));
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 2);
    EXPECT_TRUE(c->fileOpensWithKey(copy, QStringLiteral("t")));
    EXPECT_FALSE(c->fileOpensWithKey(copy, QStringLiteral("tblanggota")));
    EXPECT_THROW(c->backupTo(dir.filePath(QStringLiteral("no/such/folder/x.mdb"))), DbError);
}

} // namespace

TEST_F(DatabaseTest, StreamedRowsReadAsTheRecordsetShowsThem)
{
    auto c = fresh();
    c->execute(QStringLiteral("INSERT INTO t VALUES ('1', NULL, 5)"));
    c->execute(QStringLiteral("INSERT INTO t VALUES (?, ?, ?)"), {QStringLiteral("2"), QStringLiteral("Jum'at"), 1.5});
    QStringList seen;
    c->forEachRow(QStringLiteral("SELECT * FROM t WHERE n > ? ORDER BY 1"), {0}, [&](const RowReader& r) {
        EXPECT_EQ(r.fieldCount(), 3);
        seen << QStringLiteral("%1|%2|%3|%4|%5")
                    .arg(r.text(0), r.text(1), r.text(2), r.isNull(1) ? "null" : "set", r.text(7));
    });
    EXPECT_EQ(seen, (QStringList{"1||5|null|", "2|Jum'at|1.5|set|"}));
    Recordset rs = c->query(QStringLiteral("SELECT n FROM t ORDER BY 1"));
    EXPECT_EQ(rs.text(0), QStringLiteral("1.5")); // the streamed text is the recordset's

    int rows = 0;
    EXPECT_THROW(c->forEachRow(QStringLiteral("SELECT * FROM nothing"), {}, [&](const RowReader&) { ++rows; }),
                 DbError);
    EXPECT_THROW(c->forEachRow(QStringLiteral("SELECT * FROM t WHERE n = ?"), {}, [&](const RowReader&) { ++rows; }),
                 DbError);
    EXPECT_EQ(rows, 0);
}
