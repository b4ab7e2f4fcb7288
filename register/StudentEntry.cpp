/*
 * Cleans a student's typed texts and runs the insert, update and delete statements on tblanggota,
 * binding every value. Update and delete each run inside a Transaction, which is committed only
 * where commit is reached.
 */
#include "register/StudentEntry.h"

#include "platform/Database.h"

namespace lumadex {

QString cleanStudentNumber(const QString& typed)
{
    QString n = typed;
    // Every CR and LF and every back-quote goes, so "12\r\n3`" becomes "123".
    n.remove(QStringLiteral("\r\n"));
    n.remove(QLatin1Char('\r'));
    n.remove(QLatin1Char('\n'));
    n.remove(QLatin1Char('`'));
    return n;
}

QString cleanStudentField(const QString& typed)
{
    QString f = typed;
    // "O'Neil" is stored as "O`Neil".
    f.replace(QLatin1Char('\''), QLatin1Char('`'));
    return f;
}

StudentEntry cleanStudentEntry(const StudentEntry& entry)
{
    StudentEntry clean = entry;
    // Only fields[0] gets the number rule; fields 1 to 9 get the field rule, and group is copied
    // unchanged.
    clean.fields[0] = cleanStudentNumber(entry.fields[0]);
    for (std::size_t i = 1; i < clean.fields.size(); ++i)
        clean.fields[i] = cleanStudentField(entry.fields[i]);
    return clean;
}

bool studentNumberTaken(Connection& db, const QString& nis)
{
    return db.query(QStringLiteral("Select * From tblanggota where NIS=?"), {nis}).recordCount() > 0;
}

void insertStudent(Connection& db, const StudentEntry& e)
{
    const auto& f = e.fields;
    // The twelve values follow the column list: KELAS2 takes group, textdata8 and textdata9 take
    // fields 8 and 9, and status is "0".
    const int added = db.execute(
        QStringLiteral("Insert Into tblanggota (NIS,nisn,Nama,ttl,agama,kelamin,alamat,kelas,KELAS2,textdata8,"
                       "textdata9,status) values (?,?,?,?,?,?,?,?,?,?,?,?)"),
        {f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], e.group, f[8], f[9], QStringLiteral("0")});
    if (added != 1)
        throw DbError(QStringLiteral("Baris tidak tersimpan"));
}

std::optional<QString> updateStudent(Connection& db, const StudentEntry& e)
{
    const auto& f = e.fields;
    Transaction t(db);
    // The stored number is read inside the transaction, so the spelling returned is the row's own.
    const QVariant stored = db.scalar(QStringLiteral("SELECT NIS FROM tblanggota WHERE NIS=?"), {f[0]});
    if (stored.isNull())
        return std::nullopt;
    // The values follow the SET order, not field order: kelamin is fields[5] and nama fields[2].
    const int changed = db.execute(
        QStringLiteral("UPDATE [tblanggota] Set [kelamin]=?,[nama]=?,[ttl]=?,[nisn]=?,[agama]=?,[alamat]=?,"
                       "[kelas]=?,[kelas2]=?,[textdata8]=?,[textdata9]=? WHERE [nis]=?"),
        {f[5], f[2], f[3], f[1], f[4], f[6], f[7], e.group, f[8], f[9], f[0]});
    t.commit();
    // When the update touched no row, nothing is returned even though the row was found.
    if (changed == 0)
        return std::nullopt;
    return stored.toString();
}

QStringList deleteStudent(Connection& db, const QString& nis)
{
    Transaction t(db);
    QStringList numbers;
    // Numbers are collected before the delete so they can be returned as stored; when the delete
    // removes nothing, an empty list is returned and the transaction is not committed.
    for (Recordset rs = db.query(QStringLiteral("SELECT NIS FROM tblanggota WHERE NIS=?"), {nis}); !rs.eof();
         rs.moveNext())
        numbers << rs.text(0);
    if (numbers.isEmpty())
        return numbers;
    if (db.execute(QStringLiteral("DELETE FROM [tblanggota] WHERE [nis]=?"), {nis}) == 0)
        return QStringList();
    t.commit();
    return numbers;
}

} // namespace lumadex
