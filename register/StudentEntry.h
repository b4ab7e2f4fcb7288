#pragma once
// Adding, changing and deleting one student in tblanggota, as the entry
// window does it. Every value is bound; numbers and group names match
// without regard to letter case, as the database compares them.

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace lumadex {

class Connection;

// The texts of one student as typed: NIS, nisn, Nama, ttl, agama, kelamin,
// alamat, kelas, textdata8, textdata9 (StudentColumn order) and the filter
// group KELAS2.
struct StudentEntry {
    std::array<QString, 10> fields;
    QString group;

    const QString& number() const { return fields[0]; }
};

// The student number as stored: line breaks and back-quotes removed,
// apostrophes kept, nothing trimmed.
QString cleanStudentNumber(const QString& typed);
// Any other field as stored: every apostrophe becomes a back-quote.
QString cleanStudentField(const QString& typed);
// The whole entry cleaned; the group is kept as it is.
StudentEntry cleanStudentEntry(const StudentEntry& entry);

// Whether a student of that number exists (letter case ignored). Throws DbError.
bool studentNumberTaken(Connection& db, const QString& nis);

// Adds the student with card status "0". Throws DbError, also when no row
// was added.
void insertStudent(Connection& db, const StudentEntry& entry);

// Rewrites every column of the student of that number but the number itself
// and its card status. Returns the number as stored (which may differ from
// entry's in letter case), or nothing when no student has that number.
// Throws DbError.
std::optional<QString> updateStudent(Connection& db, const StudentEntry& entry);

// Deletes the student of that number (letter case ignored) and returns the
// numbers deleted, as they were stored; none when no student has it.
// Throws DbError. The caller deletes their photo files afterwards.
QStringList deleteStudent(Connection& db, const QString& nis);

} // namespace lumadex
