#include "shell/StudentSearch.h"

#include "platform/Database.h"
#include "shell/StudentRecords.h"

namespace lumadex {

namespace {

// The five columns a keyword is looked for in.
const QString& keywordTests()
{
    static const QString tests = QStringLiteral(
        "nis like ? or  nisn like ? or  nama  like ? or  ttl like ? or  agama like ?");
    return tests;
}

QVariantList keywordPatterns(const QString& keyword)
{
    const QString pattern = QLatin1Char('%') + keyword + QLatin1Char('%');
    return {pattern, pattern, pattern, pattern, pattern};
}

} // namespace

StudentQuery allStudentsQuery()
{
    return {QStringLiteral("select * from tblanggota"), {}};
}

StudentQuery filterGroupQuery(const QString& group)
{
    if (group == QLatin1String(kAllFilterGroups))
        return {QStringLiteral("Select * From Tblanggota order by 1 "), {}};
    return {QStringLiteral("Select * From Tblanggota where kelas2 = ? order by 1 "), {group}};
}

StudentQuery keywordQuery(const QString& keyword)
{
    return {QStringLiteral("Select * From Tblanggota where ") + keywordTests(), keywordPatterns(keyword)};
}

StudentQuery buttonSearchQuery(const QString& keyword, const QString& group)
{
    if (group == QLatin1String(kAllFilterGroups))
        return keywordQuery(keyword);
    QVariantList params{group};
    params << keywordPatterns(keyword);
    return {QStringLiteral("Select * From Tblanggota where kelas2 = ? and (") + keywordTests()
                + QStringLiteral(") order by 1 "),
            params};
}

StudentQuery numberQuery(const QString& number)
{
    return {QStringLiteral("Select * From Tblanggota where nis = ? order by 1 "), {number}};
}

std::vector<ListRow> readStudents(Connection& db, const StudentQuery& query)
{
    return studentRows(db, query.sql, query.params);
}

} // namespace lumadex
