/*
 * Builds the student list view's column captions, column widths and row texts from the database.
 * Captions come from named fields of the first row of a template query, padded and capped to ten
 * and followed by "Filter", then paired index by index with caller-given widths in twips. Rows
 * hold StudentColumnCount text cells for each result row.
 */
#include "register/StudentRecords.h"

#include "platform/Database.h"

namespace lumadex {

// Field names read from the caption row, in display order: the Nth name gives the caption of list
// column N.
const char* const kFieldCaptionColumns[10] = {"Label5", "Label6", "Label7", "Label8", "Label9",
                                              "Label10", "Label11", "Text3", "Text3_8", "Text3_9"};

QStringList studentFieldCaptions(Connection& db)
{
    // Only the first row of the joined result is read; an empty result throws DbError instead of
    // giving empty captions.
    Recordset rs = db.query(QStringLiteral("select * from templete,templete2"));
    if (rs.eof())
        throw DbError(QStringLiteral("Tabel keterangan kosong"));
    QStringList captions;
    for (const char* column : kFieldCaptionColumns)
        captions << rs.text(QString::fromLatin1(column));
    return captions;
}

QStringList studentColumnCaptions(const QStringList& fieldCaptions)
{
    // At most ten captions are kept and fewer are padded with empty strings, so "Filter" always
    // lands at index 10; for example seven captions give three empty ones, then "Filter", eleven
    // in all.
    QStringList captions = fieldCaptions.mid(0, 10);
    while (captions.size() < 10)
        captions << QString();
    captions << QStringLiteral("Filter");
    return captions;
}

QVector<ListView::Column> studentColumns(const QStringList& fieldCaptions, const int (&widthsTwips)[11])
{
    const QStringList captions = studentColumnCaptions(fieldCaptions);
    QVector<ListView::Column> columns;
    columns.reserve(StudentColumnCount);
    for (int i = 0; i < StudentColumnCount; ++i)
        columns.push_back({captions.at(i), widthsTwips[i]});
    return columns;
}

std::vector<ListRow> studentRows(Connection& db, const QString& sql, const QVariantList& params)
{
    std::vector<ListRow> rows;
    db.forEachRow(sql, params, [&rows](const RowReader& r) {
        ListRow row;
        row.reserve(StudentColumnCount);
        // Every row gets exactly StudentColumnCount cells, however many columns the statement
        // returns.
        for (int c = 0; c < StudentColumnCount; ++c)
            row << r.text(c); // past the statement's columns: ""
        rows.push_back(std::move(row));
    });
    return rows;
}

} // namespace lumadex
