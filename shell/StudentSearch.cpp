#include "shell/StudentSearch.h"

#include "platform/Database.h"
#include "shell/StudentRecords.h"

namespace lumadex {

namespace {

// The keyword in the five columns it is looked for in.
QString keywordTests(const QString& keyword)
{
    QString tests;
    for (const char* column : {"nis", "nisn", "nama", "ttl", "agama"}) {
        if (!tests.isEmpty())
            tests += QStringLiteral(" or ");
        tests += keywordTest(QLatin1String(column), keyword);
    }
    return tests;
}

QVariantList keywordPatterns(const QString& keyword)
{
    const QString pattern = keywordPattern(keyword);
    return {pattern, pattern, pattern, pattern, pattern};
}

} // namespace

// Both sides read a back-quote as an apostrophe. A keyword without either
// matches a column the same with or without that reading, so only a keyword
// that holds one pays for turning every value it is tried on. The column is
// one of the program's own names, never typed text; the keyword is bound.
QString keywordTest(const QString& column, const QString& keyword)
{
    if (!keyword.contains(QLatin1Char('\'')) && !keyword.contains(QLatin1Char('`')))
        return column + QStringLiteral(" like ?");
    return QStringLiteral("replace(") + column + QStringLiteral(", '`', '''') like ?");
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
    return {QStringLiteral("Select * From Tblanggota where ") + keywordTests(keyword), keywordPatterns(keyword)};
}

StudentQuery buttonSearchQuery(const QString& keyword, const QString& group)
{
    if (group == QLatin1String(kAllFilterGroups))
        return keywordQuery(keyword);
    QVariantList params{group};
    params << keywordPatterns(keyword);
    return {QStringLiteral("Select * From Tblanggota where kelas2 = ? and (") + keywordTests(keyword)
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
