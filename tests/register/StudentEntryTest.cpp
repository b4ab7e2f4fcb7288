// Adding, changing and deleting a student in the table, without the window.

#include "platform/Database.h"
#include "register/StudentEntry.h"
#include "tests/register/RegisterTestSupport.h"

using namespace lumadex;
using namespace lumadex::test;

namespace {

// entry builds a StudentEntry from a number and a name. fields[0] is the number, fields[1] is "N-"
// plus the number, fields[2] is the name, and each later field is "f" plus its index (fields[3] =
// "f3"). The added-row check expects exactly these texts back, column by column.
StudentEntry entry(const QString& nis, const QString& nama, const QString& group = QString())
{
    StudentEntry e;
    e.fields[0] = nis;
    e.fields[1] = QStringLiteral("N-") + nis;
    e.fields[2] = nama;
    for (std::size_t i = 3; i < e.fields.size(); ++i)
        e.fields[i] = QStringLiteral("f%1").arg(i);
    e.group = group;
    return e;
}

using StudentEntryTest = RegisterDatabaseTest;

// row reads the first row whose NIS equals nis exactly and returns all its columns as text, in
// table order. An empty list means there is no such row, which is how the tests prove a deletion
// or a refused insert.
QStringList row(Connection& db, const QString& nis)
{
    Recordset rs = db.query(QStringLiteral("SELECT * FROM tblanggota WHERE NIS = ?"), {nis});
    QStringList values;
    if (!rs.eof()) {
        for (int i = 0; i < rs.fieldCount(); ++i)
            values << rs.text(i);
    }
    return values;
}

} // namespace

TEST(StudentEntryCleaning, NumberLosesLineBreaksAndBackQuotesFieldsTurnApostrophes)
{
    // Each case gives a typed text, then what cleanStudentNumber makes of it, then what
    // cleanStudentField makes of it. A number drops back-quotes, CR and LF but keeps apostrophes
    // and spaces. A field turns each apostrophe into a back-quote and keeps line breaks.
    const struct { const char* typed; const char* number; const char* field; } cases[] = {
        {"12'A", "12'A", "12`A"},
        {"1`2", "12", "1`2"},
        {"a\r\nb", "ab", "a\r\nb"},
        {"a\nb\rc", "abc", "a\nb\rc"},
        {" 7 ", " 7 ", " 7 "},
        {"O'Neil's", "O'Neil's", "O`Neil`s"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cleanStudentNumber(QString::fromUtf8(c.typed)), QString::fromUtf8(c.number)) << c.typed;
        EXPECT_EQ(cleanStudentField(QString::fromUtf8(c.typed)), QString::fromUtf8(c.field)) << c.typed;
    }
    // Cleaning the whole entry applies the number rule to fields[0] ("1'`" becomes "1'") and the
    // field rule to the name ("D'Ani" becomes "D`Ani"). The group is left untouched.
    StudentEntry e = entry(QStringLiteral("1'`"), QStringLiteral("D'Ani"), QStringLiteral("X'1"));
    const StudentEntry clean = cleanStudentEntry(e);
    EXPECT_EQ(clean.number(), QStringLiteral("1'"));
    EXPECT_EQ(clean.fields[2], QStringLiteral("D`Ani"));
    EXPECT_EQ(clean.group, QStringLiteral("X'1")); // a name of the master list, as it is
}

TEST_F(StudentEntryTest, AddedWithStatusZeroAndNumbersCompareWithoutLetterCase)
{
    insertStudent(db(), entry(QStringLiteral("AB12"), QStringLiteral("Ani"), QStringLiteral("IPA")));
    EXPECT_EQ(
        row(db(), QStringLiteral("AB12")),
        (QStringList{QStringLiteral("AB12"), QStringLiteral("N-AB12"), QStringLiteral("Ani"), QStringLiteral("f3"),
                     QStringLiteral("f4"), QStringLiteral("f5"), QStringLiteral("f6"), QStringLiteral("f7"),
                     QStringLiteral("f8"), QStringLiteral("f9"), QStringLiteral("IPA"), QStringLiteral("0")}));
    // The lookup ignores letter case but not spaces, so " AB12" is not taken.
    EXPECT_TRUE(studentNumberTaken(db(), QStringLiteral("ab12")));
    EXPECT_FALSE(studentNumberTaken(db(), QStringLiteral(" AB12")));

    // A number with an apostrophe is saved and found like any other.
    insertStudent(db(), entry(QStringLiteral("12'A"), QStringLiteral("Budi")));
    EXPECT_TRUE(studentNumberTaken(db(), QStringLiteral("12'a")));
    StudentEntry changed = entry(QStringLiteral("12'a"), QStringLiteral("Budi S"), QStringLiteral("IPS"));
    // The update finds the row by number without regard to case ("12'a") and returns the number as
    // stored, "12'A".
    EXPECT_EQ(updateStudent(db(), changed), std::optional<QString>(QStringLiteral("12'A")));
    const QStringList updated = row(db(), QStringLiteral("12'A"));
    EXPECT_EQ(updated.value(0), QStringLiteral("12'A")); // the number is never rewritten
    EXPECT_EQ(updated.value(2), QStringLiteral("Budi S"));
    EXPECT_EQ(updated.value(10), QStringLiteral("IPS"));
    EXPECT_EQ(updated.value(11), QStringLiteral("0"));

    // For an unknown number, updateStudent gives nullopt and deleteStudent gives an empty list. A
    // deletion returns the stored numbers it removed.
    EXPECT_EQ(updateStudent(db(), entry(QStringLiteral("nobody"), QStringLiteral("X"))), std::nullopt);
    EXPECT_EQ(deleteStudent(db(), QStringLiteral("nobody")), QStringList());
    EXPECT_EQ(deleteStudent(db(), QStringLiteral("12'a")), QStringList{QStringLiteral("12'A")});
    EXPECT_TRUE(row(db(), QStringLiteral("12'A")).isEmpty());
    EXPECT_FALSE(row(db(), QStringLiteral("AB12")).isEmpty());
}

TEST_F(StudentEntryTest, AFailingStatementThrowsAndChangesNothing)
{
    insertStudent(db(), entry(QStringLiteral("1"), QStringLiteral("Ani")));
    // With query_only on, SQLite refuses every write, so each of the three calls must throw
    // DbError. The rows read after turning it off show that "1" still holds "Ani" and that "2" was
    // never added.
    db().execute(QStringLiteral("PRAGMA query_only = ON"));
    EXPECT_THROW(insertStudent(db(), entry(QStringLiteral("2"), QStringLiteral("Budi"))), DbError);
    EXPECT_THROW(updateStudent(db(), entry(QStringLiteral("1"), QStringLiteral("Ana"))), DbError);
    EXPECT_THROW(deleteStudent(db(), QStringLiteral("1")), DbError);
    db().execute(QStringLiteral("PRAGMA query_only = OFF"));
    EXPECT_EQ(row(db(), QStringLiteral("1")).value(2), QStringLiteral("Ani"));
    EXPECT_TRUE(row(db(), QStringLiteral("2")).isEmpty());
}
