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

// A keyword search's test of the keyword on the columns, joined by "or",
// each column's test bound to keywordPattern(keyword): the keyword anywhere
// in the column, letter case ignored, "%" and "_" as wildcards. An
// apostrophe and a back-quote count as one character, so a name is found as
// it is written: the entry window and the Excel import store an apostrophe
// of a name (of every field but the number) as a back-quote ("MA`RUF"),
// while a student number keeps its apostrophes ("12'A"); "Ma'ruf", "Ma`ruf"
// and "12'A" each find theirs. Nothing stored is changed.
QString keywordTests(std::initializer_list<const char*> columns, const QString& keyword);
QString keywordPattern(const QString& keyword);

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
// Enter in the keyword box: the student whose NIS is the keyword, letter
// case ignored, every other character as it is.
StudentQuery numberQuery(const QString& number);

// The student rows of a query. Throws DbError.
std::vector<ListRow> readStudents(Connection& db, const StudentQuery& query);

} // namespace lumadex
