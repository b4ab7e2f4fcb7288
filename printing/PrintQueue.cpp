/*
 * Builds the bound statements behind the print queue's lists and does the queue's bookkeeping. It
 * filters rows, reads the maximum, picks the rows a move takes, turns rows into report records and
 * switches card status. notPrinted and printed wrap the header's two status constants, so every
 * query binds the same values that markPrinted and returnToCandidates write. The functions hold no
 * state; the window owns the lists and calls them.
 */
#include "printing/PrintQueue.h"

#include "platform/Database.h"
#include "printing/PrintingLog.h"
#include "shell/StudentRecords.h"

#include <QSet>

#include <limits>

namespace lumadex {

namespace {

QString notPrinted()
{
    return QString::fromLatin1(kStatusNotPrinted);
}

QString printed()
{
    return QString::fromLatin1(kStatusPrinted);
}

// Column widths of the lists in twips, column by column.
const int kColumnWidths[StudentColumnCount] = {950, 1450, 2500, 1500, 1500, 1500, 1000, 1000, 1000, 1000, 1000};

} // namespace

// On a DbError the captions stay empty and the columns are still built with their widths. The
// window decides whether to show the text placed in *unread.
QVector<ListView::Column> printQueueColumns(QString* unread)
{
    QStringList captions;
    try {
        captions = studentFieldCaptions(dbConnection());
    } catch (const DbError& e) {
        qCWarning(lcPrinting) << "field captions not read:" << e.text();
        if (unread)
            *unread = fieldCaptionsUnreadText(databaseErrorText(e));
    }
    return studentColumns(captions, kColumnWidths);
}

StudentQuery queueCandidatesQuery()
{
    return {QStringLiteral("select * from tblanggota WHERE STATUS = ? order by 1"), {notPrinted()}};
}

StudentQuery candidateSearchQuery(const QString& text)
{
    // The keyword values come first and the status last, matching the order of the placeholders in
    // the statement text.
    const KeywordTests tests = keywordTests({kNumberColumn}, text);
    QVariantList params = tests.params;
    params << notPrinted();
    return {QStringLiteral("Select * From Tblanggota where (") + tests.sql + QStringLiteral(") and status = ?"),
            params};
}

StudentQuery printedStudentsQuery()
{
    return {QStringLiteral("select * from tblanggota WHERE STATUS = ? order by 1"), {printed()}};
}

StudentQuery printedSearchQuery(const QString& text)
{
    const KeywordTests tests = keywordTests({kNumberColumn, "nama", "nisn"}, text);
    // Here the status comes first, because the subquery's placeholder comes before the keyword
    // tests.
    QVariantList params{printed()};
    params << tests.params;
    return {QStringLiteral("Select * from (select * from tblanggota where status = ?) where (") + tests.sql
                + QStringLiteral(") order by 1"),
            params};
}

std::vector<ListRow> rowsNotIn(std::vector<ListRow> rows, const QStringList& numbers)
{
    // With nothing to exclude, the rows are returned untouched.
    if (numbers.isEmpty())
        return rows;
    // A set makes each row's check a lookup; repeated numbers do no harm.
    const QSet<QString> excluded(numbers.cbegin(), numbers.cend());
    std::vector<ListRow> kept;
    kept.reserve(rows.size());
    // Rows are moved out of the by-value argument rather than copied.
    for (ListRow& row : rows) {
        if (!excluded.contains(row.value(ColNis)))
            kept.push_back(std::move(row));
    }
    return kept;
}

QueueMaximum readQueueMaximum(const QString& box)
{
    constexpr qint64 kLargest = std::numeric_limits<qint64>::max();
    QueueMaximum m;
    for (const QChar c : box) {
        // Reading stops at the first non-digit, so "12a3" gives 12.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        const int digit = c.unicode() - '0';
        // "007" reads as 7 with text "7".
        if (m.text.isEmpty() && digit == 0)
            continue; // a leading zero
        m.text += c;
        // The test saturates before overflow. If value*10+digit would pass the largest qint64, the
        // value stays at that maximum while the text keeps growing.
        m.value = m.value > (kLargest - digit) / 10 ? kLargest : m.value * 10 + digit;
    }
    if (m.text.isEmpty())
        m.text = QStringLiteral("0");
    return m;
}

std::vector<int> currentRowWalk(int count, int current, qint64 take)
{
    std::vector<int> rows;
    if (count <= 0 || take <= 0)
        return rows;
    // A current row of -1 (none selected) or out of range starts the walk at row 0.
    if (current < 0 || current >= count)
        current = 0;
    // Example: count 5, current 3, take 4 gives wanted 4. The walk is 3, 4 forward, then 2, 1
    // backward.
    const std::size_t wanted = static_cast<std::size_t>(std::min<qint64>(take, count));
    rows.reserve(wanted);
    for (int r = current; r < count && rows.size() < wanted; ++r)
        rows.push_back(r);
    for (int r = current - 1; r >= 0 && rows.size() < wanted; --r)
        rows.push_back(r);
    return rows;
}

StudentRecord studentRecord(const ListRow& row)
{
    StudentRecord m;
    // Ten fields are carried; the filter group and status columns are not read.
    m.setNis(row.value(ColNis));
    m.setNisn(row.value(ColNisn));
    m.setNama(row.value(ColNama));
    m.setTtl(row.value(ColTtl));
    m.setAgama(row.value(ColAgama));
    m.setKelamin(row.value(ColKelamin));
    m.setAlamat(row.value(ColAlamat));
    m.setKelas(row.value(ColKelas));
    m.setData8(row.value(ColData8));
    m.setData9(row.value(ColData9));
    return m;
}

StudentRecordCollection queueRecords(const ListModel& queue)
{
    StudentRecordCollection records;
    for (int i = 0; i < queue.count(); ++i)
        records.add(QString::number(i + 1), studentRecord(queue.rowAt(i)));
    return records;
}

QStringList markPrinted(Connection& db, const QStringList& numbers)
{
    QStringList notFound;
    // If execute throws, commit is never reached.
    Transaction t(db);
    for (const QString& nis : numbers) {
        // execute's result is the number of rows changed, and 0 means no student has that number.
        if (db.execute(QStringLiteral("UPDATE tblanggota Set status = ? where nis = ?"), {printed(), nis}) == 0)
            notFound << nis;
    }
    t.commit();
    return notFound;
}

int returnToCandidates(Connection& db, const QString& nis)
{
    // The count of changed rows is returned unchanged to the caller.
    return db.execute(QStringLiteral("UPDATE [tblanggota] Set [status] = ? WHERE [nis] = ?"), {notPrinted(), nis});
}

} // namespace lumadex
