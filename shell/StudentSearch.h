#pragma once
// The statements behind the student list window: the full list, the filter
// by group and the three searches, and the one rule every keyword search of
// the program follows (keywordTests). Every value is bound.

#include "platform/ui/ListView.h"

#include <QString>
#include <QVariantList>

#include <initializer_list>
#include <vector>

namespace lumadex {

class Connection;

// The first entry of the filter-group drop-down: every group.
inline constexpr char kAllFilterGroups[] = "Semua Filter";

struct StudentQuery {
    QString sql;
    QVariantList params;
};

// The column of the student number.
inline constexpr char kNumberColumn[] = "nis";

// A keyword search's tests over its columns, joined by "or", and the values
// they bind. The keyword is looked for anywhere in a column, letter case
// ignored, "%" and "_" as wildcards.
//
// An apostrophe is found however it was written. Typed or stored, an
// apostrophe ('), a back-quote (`) and the typographic quotes (’ and ‘,
// which LibreOffice puts in place of an apostrophe typed in a word and a
// word processor's text brings along) count as one character: the entry
// window and the Excel import store a name's apostrophe as a back-quote
// ("MA`RUF"), while the import keeps a typographic one ("Ma’ruf"), and
// "Ma'ruf", "Ma`ruf" and "Ma’ruf" each find all of them. The student number
// (kNumberColumn) is looked for as a number is stored: the entry window and
// the import drop its back-quotes and keep its apostrophes, so "12`A" finds
// 12A and not 12'A, while "12'E" finds "12’E". Nothing stored is changed.
struct KeywordTests {
    QString sql;
    QVariantList params;
};
KeywordTests keywordTests(std::initializer_list<const char*> columns, const QString& keyword);
// The keyword as it is looked for in a column of text: every back-quote and
// typographic quote an apostrophe.
QString keywordAsText(const QString& keyword);
// The keyword as it is looked for in the number: its back-quotes dropped,
// its typographic quotes apostrophes.
QString keywordAsNumber(const QString& keyword);

// Every student, in the order the database delivers them.
StudentQuery allStudentsQuery();
// The filter: the students of a group ordered by NIS as text; every student
// so ordered for "Semua Filter".
StudentQuery filterGroupQuery(const QString& group);
// The keyword anywhere in NIS, nisn, Nama, ttl or agama (keywordTests), in
// the database's order.
StudentQuery keywordQuery(const QString& keyword);
// "&Cari": the keyword search, limited to the group unless it is "Semua
// Filter"; a group's matches come ordered by NIS as text.
StudentQuery buttonSearchQuery(const QString& keyword, const QString& group);
// Enter in the keyword box: the student whose NIS is the keyword read as a
// number is stored (keywordAsNumber), letter case ignored, every other
// character as it is.
StudentQuery numberQuery(const QString& number);

// The student rows of a query. Throws DbError.
std::vector<ListRow> readStudents(Connection& db, const StudentQuery& query);

} // namespace lumadex
