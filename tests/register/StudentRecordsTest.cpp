/*
 * These tests cover how student records are read from the register database. Field captions come
 * from the caption table exactly as stored, and column captions add a fixed Filter column after
 * them. Each row a query returns becomes eleven texts, by position. Both reads throw DbError when
 * their table has no row or does not exist.
 */
#include "shell/StudentRecords.h"
#include "tests/register/RegisterTestSupport.h"

using namespace lumadex;
using namespace lumadex::test;

using StudentRecordsTest = RegisterDatabaseTest;

TEST_F(StudentRecordsTest, CaptionsComeFromTheCaptionTablesAndFilterIsFixed)
{
    // Label7 supplies the third caption; its spaces are kept.
    db().execute(QStringLiteral("UPDATE templete SET Label7 = ?"), {QStringLiteral("  Nama Siswa ")});
    QStringList expected = registerCaptions();
    expected[2] = QStringLiteral("  Nama Siswa "); // as stored: the windows trim where they need to
    EXPECT_EQ(studentFieldCaptions(db()), expected);
    expected << QStringLiteral("Filter");
    EXPECT_EQ(studentColumnCaptions(studentFieldCaptions(db())), expected);

    db().execute(QStringLiteral("DELETE FROM templete"));
    // With no caption row there is nothing to read, and the call throws.
    EXPECT_THROW(studentFieldCaptions(db()), DbError);
}

TEST_F(StudentRecordsTest, RowsHoldElevenTextsByPositionWithNullsEmpty)
{
    addStudent({QStringLiteral("10"), QStringLiteral("n10"), QStringLiteral("Budi"), QStringLiteral(""),
                QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                QStringLiteral(""), QStringLiteral("IPA")});
    // Every column but NIS, Nama and status is left NULL.
    db().execute(QStringLiteral("INSERT INTO tblanggota (NIS, Nama, status) VALUES ('9', 'Ani', '0')"));
    const std::vector<ListRow> rows = studentRows(db(), QStringLiteral("select * from tblanggota order by 1"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].size(), StudentColumnCount);
    EXPECT_EQ(rows[0].at(ColNis), QStringLiteral("10")); // ordered as text
    EXPECT_EQ(rows[0].at(ColKelas2), QStringLiteral("IPA"));
    EXPECT_EQ(rows[1].at(ColNama), QStringLiteral("Ani"));
    // A NULL column reads as an empty text, not as an absent value.
    EXPECT_EQ(rows[1].at(ColNisn), QString());
    EXPECT_THROW(studentRows(db(), QStringLiteral("select * from nothing")), DbError);
}
