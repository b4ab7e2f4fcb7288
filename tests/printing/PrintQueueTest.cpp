// The print queue's rules without its window: the maximum, the order in
// which repeated moves take rows, the records handed to the queue report,
// marking students printed and returning one.

#include "printing/PrintQueue.h"
#include "shell/StudentRecords.h"
#include "tests/printing/PrintQueueTestSupport.h"

#include <limits>

using namespace lumadex;
using namespace lumadex::test;

TEST(PrintQueueRules, TheMaximumIsTheNumberOfTheLeadingDigits)
{
    // Only leading digits count: "12ab" gives 12, while "ab12" and " 7" give 0. The text drops
    // leading zeros, and an empty box gives "0". Twenty nines overflow qint64, so the value clamps
    // to its maximum while the text keeps every digit.
    const struct { const char* box; qint64 value; const char* text; } cases[] = {
        {"10", 10, "10"},   {"", 0, "0"},       {"05", 5, "5"},      {"000", 0, "0"},
        {"12ab", 12, "12"}, {"ab12", 0, "0"},   {" 7", 0, "0"},      {"3 4", 3, "3"},
        {"99999999999999999999", std::numeric_limits<qint64>::max(), "99999999999999999999"},
    };
    for (const auto& c : cases) {
        const QueueMaximum m = readQueueMaximum(QString::fromLatin1(c.box));
        EXPECT_EQ(m.value, c.value) << c.box;
        EXPECT_EQ(m.text, QString::fromLatin1(c.text)) << c.box;
    }
}

TEST(PrintQueueRules, RepeatedMovesWalkDownFromTheCurrentRowThenBackUp)
{
    // The walk takes rows from current down to the last, then from current - 1 upward, stopping
    // after take rows or when rows run out. For example, count 5, current 2, take 4 gives 2, 3, 4,
    // 1. A current of -1 starts at row 0, and a take of 0 or an empty list gives nothing.
    const struct { int count, current; qint64 take; std::vector<int> rows; } cases[] = {
        {5, 2, 1, {2}},
        {5, 2, 3, {2, 3, 4}},
        {5, 2, 4, {2, 3, 4, 1}},
        {5, 2, std::numeric_limits<qint64>::max(), {2, 3, 4, 1, 0}},
        {5, 4, 2, {4, 3}},
        {3, -1, 2, {0, 1}},
        {0, -1, 10, {}},
        {5, 0, 0, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(currentRowWalk(c.count, c.current, c.take), c.rows) << c.count << " " << c.current << " " << c.take;
}

TEST(PrintQueueRules, TheRecordsAreKeyedOneUpInQueueOrderWithoutTheFilterGroup)
{
    ListModel queue;
    // Column captions come from studentColumnCaptions with an empty argument.
    queue.setCaptions(studentColumnCaptions({}));
    // Eleven values: the first ten fill the record, and the eleventh, "IPA", is the filter group
    // that the record does not carry.
    queue.appendRow({QStringLiteral("B"), QStringLiteral("nisn"), QStringLiteral("nama"), QStringLiteral("ttl"),
                     QStringLiteral("agama"), QStringLiteral("kelamin"), QStringLiteral("alamat"),
                     QStringLiteral("kelas"), QStringLiteral("d8"), QStringLiteral("d9"), QStringLiteral("IPA")});
    queue.appendRow({QStringLiteral("A")});
    for (int i = 0; i < 10; ++i)
        queue.appendRow({QStringLiteral("N%1").arg(i)});
    // Keys run "1" to "12" in queue order, so "A", appended second, gets key "2" despite sorting
    // first. Lookup is by exact key text: "0", "01" and "13" give nullptr.
    const StudentRecordCollection records = queueRecords(queue);
    ASSERT_EQ(records.count(), 12);
    EXPECT_EQ(records.keys().mid(0, 3), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(records.keys().last(), QStringLiteral("12"));
    EXPECT_EQ(records.item(QStringLiteral("1"))->nis(), QStringLiteral("B"));
    EXPECT_EQ(records.item(QStringLiteral("2"))->nis(), QStringLiteral("A"));
    EXPECT_EQ(records.item(QStringLiteral("12"))->nis(), QStringLiteral("N9"));
    EXPECT_EQ(records.item(QStringLiteral("2"))->nama(), QString()); // a short row: empty texts
    EXPECT_EQ(records.item(QStringLiteral("0")), nullptr);
    EXPECT_EQ(records.item(QStringLiteral("01")), nullptr);
    EXPECT_EQ(records.item(QStringLiteral("13")), nullptr);
    const StudentRecord& b = *records.item(QStringLiteral("1"));
    // The record's ten accessors read back the first ten columns in order.
    EXPECT_EQ((QStringList{b.nis(), b.nisn(), b.nama(), b.ttl(), b.agama(), b.kelamin(), b.alamat(), b.kelas(),
                           b.data8(), b.data9()}),
              (QStringList{QStringLiteral("B"), QStringLiteral("nisn"), QStringLiteral("nama"), QStringLiteral("ttl"),
                           QStringLiteral("agama"), QStringLiteral("kelamin"), QStringLiteral("alamat"),
                           QStringLiteral("kelas"), QStringLiteral("d8"), QStringLiteral("d9")}));
}

TEST_F(PrintQueueTest, MarkingIsBoundAndAllOrNothing)
{
    // NIS values with an apostrophe and a space check that marking binds its values.
    addStudent({QStringLiteral("A'1"), QStringLiteral(""), QStringLiteral("Ani")});
    addStudent({QStringLiteral("B 2"), QStringLiteral(""), QStringLiteral("Budi")});
    addStudent({QStringLiteral("C3"), QStringLiteral(""), QStringLiteral("Citra")});
    // A number no student has is reported, the others are marked.
    EXPECT_EQ(markPrinted(db(), {QStringLiteral("A'1"), QStringLiteral("gone"), QStringLiteral("b 2")}),
              QStringList{QStringLiteral("gone")});
    EXPECT_EQ(statuses({QStringLiteral("A'1"), QStringLiteral("B 2"), QStringLiteral("C3")}),
              (QStringList{QStringLiteral("Tercetak"), QStringLiteral("Tercetak"), QStringLiteral("0")}));

    // A failure on the way undoes the whole marking.
    db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON tblanggota WHEN new.NIS = 'C3' "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // returnToCandidates gives the number of rows changed: 1 here, and 0 for the unknown "gone"
    // below.
    EXPECT_EQ(returnToCandidates(db(), QStringLiteral("A'1")), 1);
    // The failure throws DbError and undoes the A'1 update made before it; both stay "0", and no
    // transaction is left open.
    EXPECT_THROW(markPrinted(db(), {QStringLiteral("A'1"), QStringLiteral("C3")}), DbError);
    EXPECT_EQ(statuses({QStringLiteral("A'1"), QStringLiteral("C3")}),
              (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_FALSE(db().inTransaction());

    EXPECT_EQ(returnToCandidates(db(), QStringLiteral("gone")), 0);
    // On a read-only database both writers throw, and the statuses stay as they were before.
    makeReadOnly();
    EXPECT_THROW(returnToCandidates(db(), QStringLiteral("B 2")), DbError);
    EXPECT_THROW(markPrinted(db(), {QStringLiteral("A'1")}), DbError);
    EXPECT_EQ(statuses({QStringLiteral("A'1"), QStringLiteral("B 2")}),
              (QStringList{QStringLiteral("0"), QStringLiteral("Tercetak")}));
}

TEST_F(PrintQueueTest, QueriesBindTheirTextsAndRowsNotInKeepsTheOrder)
{
    addStudent({QStringLiteral("X'1"), QStringLiteral(""), QStringLiteral("Ani")});
    addStudent({QStringLiteral("X%2"), QStringLiteral(""), QStringLiteral("Budi")});
    // X3 alone is added as printed, so candidate searches skip it and only the printed search
    // finds it.
    addStudent({QStringLiteral("X3"), QStringLiteral(""), QStringLiteral("Citra")}, QStringLiteral("Tercetak"));
    addStudent({QStringLiteral("X1"), QStringLiteral(""), QStringLiteral("Dodi")});
    addStudent({QStringLiteral("X\u20194"), QStringLiteral(""), QStringLiteral("Eko")});
    // Collects the first column, the NIS, of each row in order.
    const auto nisOf = [](const std::vector<ListRow>& rows) {
        QStringList out;
        for (const ListRow& r : rows)
            out << r.value(0);
        return out;
    };
    // The number read as it is stored: an apostrophe found however it was
    // written, back-quotes dropped.
    const QString typographic = QStringLiteral("X\u20194");
    const struct {
        const char* typed;
        QStringList found;
    } searches[] = {
        {"'", {QStringLiteral("X'1"), typographic}},
        {"x\u20181", {QStringLiteral("X'1")}},
        {"x'4", {typographic}},
        {"x`1", {QStringLiteral("X1")}},
        {"`", {}},
        {"x", {QStringLiteral("X'1"), QStringLiteral("X%2"), QStringLiteral("X1"), typographic}},
    };
    for (const auto& c : searches)
        EXPECT_EQ(nisOf(readStudents(db(), candidateSearchQuery(QString::fromUtf8(c.typed)))), c.found) << c.typed;
    // The SQL-shaped text finds nothing, and the queries after it still read the table, showing it
    // was bound.
    EXPECT_EQ(nisOf(readStudents(db(), printedSearchQuery(QStringLiteral("'; drop table tblanggota; --")))),
              QStringList{});
    EXPECT_EQ(nisOf(readStudents(db(), printedSearchQuery(QStringLiteral("x")))), QStringList{QStringLiteral("X3")});
    // rowsNotIn drops rows whose first column is listed and keeps the others in their order; a
    // listed value that no row has, such as "z", is ignored.
    EXPECT_EQ(nisOf(rowsNotIn(readStudents(db(), queueCandidatesQuery()), {QStringLiteral("X'1")})),
              (QStringList{QStringLiteral("X%2"), QStringLiteral("X1"), typographic}));
    EXPECT_EQ(nisOf(rowsNotIn({{QStringLiteral("b")}, {QStringLiteral("a")}, {QStringLiteral("c")}},
                              {QStringLiteral("a"), QStringLiteral("z")})),
              (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
}
