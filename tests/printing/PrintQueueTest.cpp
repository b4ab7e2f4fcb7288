// The print queue's rules without its window: the maximum, the order in
// which repeated moves take rows, the records handed to the queue report,
// marking students printed and returning one.

#include "printing/PrintQueue.h"
#include "register/StudentRecords.h"
#include "tests/printing/PrintQueueTestSupport.h"

#include <limits>

using namespace lumadex;
using namespace lumadex::test;

TEST(PrintQueueRules, TheMaximumIsTheNumberOfTheLeadingDigits)
{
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
    queue.setCaptions(studentColumnCaptions({}));
    queue.appendRow({"B", "nisn", "nama", "ttl", "agama", "kelamin", "alamat", "kelas", "d8", "d9", "IPA"});
    queue.appendRow({"A"});
    for (int i = 0; i < 10; ++i)
        queue.appendRow({QStringLiteral("N%1").arg(i)});
    const StudentRecordCollection records = queueRecords(queue);
    ASSERT_EQ(records.count(), 12);
    EXPECT_EQ(records.keys().mid(0, 3), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(records.keys().last(), QStringLiteral("12"));
    EXPECT_EQ(records.item("1")->nis(), QStringLiteral("B"));
    EXPECT_EQ(records.item("2")->nis(), QStringLiteral("A"));
    EXPECT_EQ(records.item("12")->nis(), QStringLiteral("N9"));
    EXPECT_EQ(records.item("2")->nama(), QString()); // a short row: empty texts
    EXPECT_EQ(records.item("0"), nullptr);
    EXPECT_EQ(records.item("01"), nullptr);
    EXPECT_EQ(records.item("13"), nullptr);
    const StudentRecord& b = *records.item("1");
    EXPECT_EQ((QStringList{b.nis(), b.nisn(), b.nama(), b.ttl(), b.agama(), b.kelamin(), b.alamat(), b.kelas(),
                           b.data8(), b.data9()}),
              (QStringList{"B", "nisn", "nama", "ttl", "agama", "kelamin", "alamat", "kelas", "d8", "d9"}));
}

TEST_F(PrintQueueTest, MarkingIsBoundAndAllOrNothing)
{
    addStudent({"A'1", "", "Ani"});
    addStudent({"B 2", "", "Budi"});
    addStudent({"C3", "", "Citra"});
    // A number no student has is reported, the others are marked.
    EXPECT_EQ(markPrinted(db(), {"A'1", "gone", "b 2"}), QStringList{"gone"});
    EXPECT_EQ(statuses({"A'1", "B 2", "C3"}), (QStringList{"Tercetak", "Tercetak", "0"}));

    // A failure on the way undoes the whole marking.
    db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON tblanggota WHEN new.NIS = 'C3' "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_EQ(returnToCandidates(db(), QStringLiteral("A'1")), 1);
    EXPECT_THROW(markPrinted(db(), {"A'1", "C3"}), DbError);
    EXPECT_EQ(statuses({"A'1", "C3"}), (QStringList{"0", "0"}));
    EXPECT_FALSE(db().inTransaction());

    EXPECT_EQ(returnToCandidates(db(), QStringLiteral("gone")), 0);
    makeReadOnly();
    EXPECT_THROW(returnToCandidates(db(), QStringLiteral("B 2")), DbError);
    EXPECT_THROW(markPrinted(db(), {"A'1"}), DbError);
    EXPECT_EQ(statuses({"A'1", "B 2"}), (QStringList{"0", "Tercetak"}));
}

TEST_F(PrintQueueTest, QueriesBindTheirTextsAndRowsNotInKeepsTheOrder)
{
    addStudent({"X'1", "", "Ani"});
    addStudent({"X%2", "", "Budi"});
    addStudent({"X3", "", "Citra"}, QStringLiteral("Tercetak"));
    const auto nisOf = [](const std::vector<ListRow>& rows) {
        QStringList out;
        for (const ListRow& r : rows)
            out << r.value(0);
        return out;
    };
    EXPECT_EQ(nisOf(readStudents(db(), candidateSearchQuery(QStringLiteral("'")))), QStringList{"X'1"});
    EXPECT_EQ(nisOf(readStudents(db(), candidateSearchQuery(QStringLiteral("x")))), (QStringList{"X'1", "X%2"}));
    EXPECT_EQ(nisOf(readStudents(db(), printedSearchQuery(QStringLiteral("'; drop table tblanggota; --")))),
              QStringList{});
    EXPECT_EQ(nisOf(readStudents(db(), printedSearchQuery(QStringLiteral("x")))), QStringList{"X3"});
    EXPECT_EQ(nisOf(rowsNotIn(readStudents(db(), queueCandidatesQuery()), {"X'1"})), QStringList{"X%2"});
    EXPECT_EQ(nisOf(rowsNotIn({{"b"}, {"a"}, {"c"}}, {"a", "z"})), (QStringList{"b", "c"}));
}
