#pragma once
// The print queue behind its windows: which students are candidates (card
// status "0") and which are printed ("Tercetak"), the searches over both,
// the queue's maximum, the records handed to the queue report, marking the
// queued students printed and returning one student to the candidates.
// Every value is bound; the searches follow the keyword rule of
// StudentSearch.h (keywordTests): "%" and "_" of a search text are wildcards,
// an apostrophe is found however it was written, and the number is looked
// for as a number is stored.

#include "platform/ui/ListView.h"
#include "shell/StudentSearch.h"
#include "shell/StudentRecordCollection.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace lumadex {

class Connection;

// Card status values of tblanggota's column status.
inline constexpr char kStatusNotPrinted[] = "0";
inline constexpr char kStatusPrinted[] = "Tercetak";

// The eleven columns of the print queue's lists and of the list of printed
// students: the field captions and "Filter", with their widths. Captions
// that cannot be read stay empty (the reason is logged), and *unread, when
// given, holds what the window tells (fieldCaptionsUnreadText).
QVector<ListView::Column> printQueueColumns(QString* unread = nullptr);

// Every student whose card is not printed, ordered by NIS as text.
StudentQuery queueCandidatesQuery();
// The candidates whose NIS holds the text anywhere (keywordTests), in the
// database's order.
StudentQuery candidateSearchQuery(const QString& text);
// Every student whose card is printed, ordered by NIS as text.
StudentQuery printedStudentsQuery();
// The printed students whose NIS, Nama or nisn holds the text anywhere
// (keywordTests), ordered by NIS as text.
StudentQuery printedSearchQuery(const QString& text);

// The rows whose NIS (column 0) is none of the given numbers, in their order.
std::vector<ListRow> rowsNotIn(std::vector<ListRow> rows, const QStringList& numbers);

// The maximum length of the queue, read from its box: the whole number of
// the box's leading digits; no leading digit gives 0.
struct QueueMaximum {
    qint64 value = 0; // at most the largest qint64 however many digits are typed
    QString text;     // the number as messages show it: no leading zeros, "0" for none
};
QueueMaximum readQueueMaximum(const QString& box);

// The rows, in order, that taking the current row `take` times moves out of
// a list of `count` rows whose current row is `current`: the current row and
// those after it to the end, then back up from the row before it.
std::vector<int> currentRowWalk(int count, int current, qint64 take);

// A queued row as the queue report's record: its first ten texts (the
// filter group and the status are not carried).
StudentRecord studentRecord(const ListRow& row);
// The queue's records under the keys "1", "2", … in the queue's order.
StudentRecordCollection queueRecords(const ListModel& queue);

// Sets the card status of every student of the numbers to "Tercetak", in one
// transaction. Returns the numbers that match no student (nothing to mark
// there); on a failure nothing is marked and DbError is thrown.
QStringList markPrinted(Connection& db, const QStringList& numbers);

// Sets the card status of the student of the number back to "0". Returns
// the number of students changed (0 when the number matches none). Throws
// DbError.
int returnToCandidates(Connection& db, const QString& nis);

} // namespace lumadex
