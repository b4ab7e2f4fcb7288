#pragma once
// The statements behind the student list window: the full list, the filter
// by group, the three searches and the deletion of one student. Every value
// is bound; in the keyword searches "%" and "_" of the keyword keep their
// wildcard meaning, and an apostrophe is an ordinary character.

#include "platform/ui/ListView.h"

#include <QString>
#include <QVariantList>

#include <vector>

namespace lumadex {

class Connection;

// The first entry of the filter-group drop-down: every group.
inline constexpr char kAllFilterGroups[] = "Semua Filter";

struct StudentQuery {
    QString sql;
    QVariantList params;
};

// Every student, in the order the database delivers them.
StudentQuery allStudentsQuery();
// The filter: the students of a group ordered by NIS as text; every student
// so ordered for "Semua Filter".
StudentQuery filterGroupQuery(const QString& group);
// The keyword anywhere in NIS, nisn, Nama, ttl or agama, letter case
// ignored, in the database's order.
StudentQuery keywordQuery(const QString& keyword);
// "&Cari": the keyword search, limited to the group unless it is "Semua
// Filter"; a group's matches come ordered by NIS as text.
StudentQuery buttonSearchQuery(const QString& keyword, const QString& group);
// Enter in the keyword box: the student whose NIS is the keyword.
StudentQuery numberQuery(const QString& number);

// The student rows of a query. Throws DbError.
std::vector<ListRow> readStudents(Connection& db, const StudentQuery& query);

} // namespace lumadex
