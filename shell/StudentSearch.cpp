#include "shell/StudentSearch.h"

#include "platform/Database.h"
#include "shell/StudentRecords.h"

namespace lumadex {

namespace {

const QChar kBackQuote = QLatin1Char('`');
const QChar kApostrophe = QLatin1Char('\'');
const QChar kRightQuote = QChar(0x2019); // ’
const QChar kLeftQuote = QChar(0x2018);  // ‘

// A text as an SQL literal.
QString sqlText(QString text)
{
    return kApostrophe + text.replace(kApostrophe, QStringLiteral("''")) + kApostrophe;
}

// The quotes a column's value is read with as apostrophes: in the text
// every back-quote and typographic quote, in the number the typographic ones
// alone, as a stored number has no back-quote.
QString textQuotes()
{
    return QString(kBackQuote) + kRightQuote + kLeftQuote;
}

QString numberQuotes()
{
    return QString(kRightQuote) + kLeftQuote;
}

// The column with each of the quotes read as an apostrophe.
QString columnWithApostrophes(const char* column, const QString& quotes)
{
    return QStringLiteral("translate(%1, %2, %3)")
        .arg(QLatin1String(column), sqlText(quotes), sqlText(QString(quotes.size(), kApostrophe)));
}

bool isNumberColumn(const char* column)
{
    return QLatin1String(column).compare(QLatin1String(kNumberColumn), Qt::CaseInsensitive) == 0;
}

QString likePattern(const QString& text)
{
    return QLatin1Char('%') + text + QLatin1Char('%');
}

// The keyword in the five columns it is looked for in.
KeywordTests studentKeywordTests(const QString& keyword)
{
    return keywordTests({kNumberColumn, "nisn", "nama", "ttl", "agama"}, keyword);
}

} // namespace

QString keywordAsText(const QString& keyword)
{
    QString k = keyword;
    for (QChar& c : k)
        if (c == kBackQuote || c == kRightQuote || c == kLeftQuote)
            c = kApostrophe;
    return k;
}

QString keywordAsNumber(const QString& keyword)
{
    return keywordAsText(QString(keyword).remove(kBackQuote));
}

// A column is read with its quotes turned only where the keyword holds an
// apostrophe: without one it matches the same either way, so the everyday
// search costs no more than a plain "like". The columns are the program's
// own names, never typed text; the keyword is bound. A keyword of nothing
// but back-quotes is no number at all and is not looked for in the number.
KeywordTests keywordTests(std::initializer_list<const char*> columns, const QString& keyword)
{
    const QString asText = keywordAsText(keyword);
    const QString asNumber = keywordAsNumber(keyword);
    KeywordTests tests;
    for (const char* column : columns) {
        const bool number = isNumberColumn(column);
        const QString& typed = number ? asNumber : asText;
        if (number && typed.isEmpty() && !keyword.isEmpty())
            continue;
        if (!tests.sql.isEmpty())
            tests.sql += QStringLiteral(" or ");
        const bool quoted = typed.contains(kApostrophe);
        tests.sql += (quoted ? columnWithApostrophes(column, number ? numberQuotes() : textQuotes())
                             : QLatin1String(column))
            + QStringLiteral(" like ?");
        tests.params << likePattern(typed);
    }
    if (tests.sql.isEmpty())
        tests.sql = QStringLiteral("0");
    return tests;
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
    const KeywordTests tests = studentKeywordTests(keyword);
    return {QStringLiteral("Select * From Tblanggota where ") + tests.sql, tests.params};
}

StudentQuery buttonSearchQuery(const QString& keyword, const QString& group)
{
    if (group == QLatin1String(kAllFilterGroups))
        return keywordQuery(keyword);
    const KeywordTests tests = studentKeywordTests(keyword);
    QVariantList params{group};
    params << tests.params;
    return {QStringLiteral("Select * From Tblanggota where kelas2 = ? and (") + tests.sql
                + QStringLiteral(") order by 1 "),
            params};
}

StudentQuery numberQuery(const QString& number)
{
    const QString typed = keywordAsNumber(number);
    if (!typed.contains(kApostrophe))
        return {QStringLiteral("Select * From Tblanggota where nis = ? order by 1 "), {typed}};
    // The column's own collation does not reach the value translate makes.
    return {QStringLiteral("Select * From Tblanggota where ") + columnWithApostrophes(kNumberColumn, numberQuotes())
                + QStringLiteral(" = ? collate nocase order by 1 "),
            {typed}};
}

std::vector<ListRow> readStudents(Connection& db, const StudentQuery& query)
{
    return studentRows(db, query.sql, query.params);
}

} // namespace lumadex
