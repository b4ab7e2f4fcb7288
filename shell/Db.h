#pragma once
// The process's one database connection, and the student tables' schema.

#include "platform/Database.h"

namespace lumadex {

// The settings key that holds the database password, and its default.
inline constexpr const char* kDbSection = "Database";
inline constexpr const char* kDbPasswordKey = "Password";
inline constexpr const char* kDefaultDbPassword = "sandema";

// The password in use: setting.ini's [Database] Password, else the default.
QString databasePassword();

// Opens database/base.mdb with the password; throws DbError on failure,
// also for a file without the student table (an empty file among them),
// which is refused as no database of this program.
// The connection becomes the one returned by dbConnection() (platform/Database.h).
// With keepDamaged, a file whose first page opens with the password but
// whose schema cannot be read stays open as damaged (damageAtOpen()).
Connection& openDatabase(bool keepDamaged = false);

// Throws DbError (NotADatabase) when c lacks the student table.
void requireProgramTables(Connection& c);

// Opens a copy of a database (a restore's or a backup's) with the program's
// password and checks that it is a whole database of this program: the
// student table is there and every page reads. Throws DbError saying what
// is wrong.
void checkDatabaseCopy(const QString& file);

// Creates the shell's tables (tblanggota, t_kelas, t_kelamin) in an empty database.
void createShellTables(Connection& c);

// The twelve columns of tblanggota, in their binding order.
const QStringList& studentColumns();

} // namespace lumadex
