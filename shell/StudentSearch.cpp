#include "shell/StudentSearch.h"

#include "platform/Database.h"
#include "shell/StudentRecords.h"

namespace lumadex {

namespace {

// The keyword in the five columns it is looked for in.
QString studentKeywordTests(const QString& keyword)
{
    return keywordTests({"nis", "nisn", "nama", "ttl", "agama"}, keyword);
}

QVariantList keywordPatterns(const QString& keyword)
{
    const QString pattern = keywordPattern(keyword);
    return {pattern, pattern, pattern, pattern, pattern};
}

} // namespace

// Both sides read a back-quote as an apostrophe. A keyword without either
// matches a column the same with or without that reading, so only a keyword
// that holds one pays for turning every value it is tried on. The columns
// are the program's own names, never typed text; the keyword is bound.
QString keywordTests(std::initializer_list<const char*> columns, const QString& keyword)
{
    const bool quoted = keyword.contains(QLatin1Char('\'')) || keyword.contains(QLatin1Char('`'));
    QString tests;
    for (const char* column : columns) {
        if (!tests.isEmpty())
            tests += QStringLiteral(" or ");
        tests += quoted ? QStringLiteral("replace(%1, '`', '''') like ?").arg(QLatin1String(column))
                        : QLatin1String(column) + QStringLiteral(" like ?");
    }
    return tests;
}

QString keywordPattern(const QString& keyword)
{
    QString k = keyword;
    k.replace(QLatin1Char('`'), QLatin1Char('\''));
    return QLatin1Char('%') + k + QLatin1Char('%');
}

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
    return {QStringLiteral("Select * From Tblanggota where ") + studentKeywordTests(keyword), keywordPatterns(keyword)};
}

StudentQuery buttonSearchQuery(const QString& keyword, const QString& group)
{
    if (group == QLatin1String(kAllFilterGroups))
        return keywordQuery(keyword);
    QVariantList params{group};
    params << keywordPatterns(keyword);
    return {QStringLiteral("Select * From Tblanggota where kelas2 = ? and (") + studentKeywordTests(keyword)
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
