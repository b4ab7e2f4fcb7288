#pragma once
// The student register as the windows show it: the field captions of the
// caption tables and student rows read from tblanggota.
//
// A student row holds the texts of the table's first eleven columns by
// position: NIS, nisn, Nama, ttl, agama, kelamin, alamat, kelas, textdata8,
// textdata9, KELAS2 (status is not shown). A column without a value gives "".

#include "platform/ui/ListView.h"

#include <QStringList>
#include <QVariantList>

#include <vector>

namespace lumadex {

class Connection;

// Columns of a student row.
enum StudentColumn {
    ColNis = 0,
    ColNisn,
    ColNama,
    ColTtl,
    ColAgama,
    ColKelamin,
    ColAlamat,
    ColKelas,
    ColData8,
    ColData9,
    ColKelas2,
    StudentColumnCount
};

// The display names of the ten student fields, read from the one joined row
// of "select * from templete,templete2", as stored (untrimmed; a column
// without a value gives ""). Throws DbError when the statement fails or the
// tables hold no row.
QStringList studentFieldCaptions(Connection& db);

// What a window tells when it cannot read the field captions it shows:
// "Keterangan field tidak dapat dibaca." and, on its own line, the reason
// (the database fault's sentence).
QString fieldCaptionsUnreadText(const QString& reason);

// The eleven column headers over a student row: the ten field captions and
// "Filter".
QStringList studentColumnCaptions(const QStringList& fieldCaptions);

// List columns with those headers and the given widths in twips (eleven).
QVector<ListView::Column> studentColumns(const QStringList& fieldCaptions, const int (&widthsTwips)[11]);

// The student rows of a statement over tblanggota, in the order returned.
// Throws DbError.
std::vector<ListRow> studentRows(Connection& db, const QString& sql, const QVariantList& params = {});

} // namespace lumadex
