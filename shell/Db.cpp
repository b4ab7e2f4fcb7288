/*
 * Reads the database password from the settings, opens the process's one connection, makes sure a
 * file holds the student table, and creates the shell's tables in an empty database. openDatabase
 * opens the file, checks it with requireProgramTables unless its schema failed to read, and hands
 * the connection to setDbConnection. checkDatabaseCopy runs the same table check and then a
 * whole-file check on a connection of its own, which never becomes dbConnection().
 */
#include "shell/Db.h"

#include "platform/AppPaths.h"
#include "platform/IniFile.h"

namespace lumadex {

QString databasePassword()
{
    return readIni(QString::fromLatin1(kDbSection), QString::fromLatin1(kDbPasswordKey),
                   QString::fromLatin1(kDefaultDbPassword));
}

namespace {
const QString kStudentTable = QStringLiteral("tblanggota");
} // namespace

Connection& openDatabase(bool keepDamaged)
{
    // With keepDamaged a file whose schema cannot be read stays open and reports that through
    // damageAtOpen(); without it, such a file is refused here.
    auto c = keepDamaged ? Connection::openKeepingDamaged(databasePath(), databasePassword())
                         : Connection::open(databasePath(), databasePassword());
    // A schema that cannot be read cannot show the tables either.
    if (!c->damageAtOpen())
        requireProgramTables(*c);
    // The connection is moved into the process-wide slot, so c is empty afterwards and the
    // reference returned is the one dbConnection() gives.
    setDbConnection(std::move(c));
    return dbConnection();
}

void requireProgramTables(Connection& c)
{
    // The file's path goes into the message, so the operator sees which file was refused.
    if (!c.hasTable(kStudentTable))
        throw DbError(QStringLiteral("%1 holds no table %2").arg(c.path(), kStudentTable), DbFault::NotADatabase);
}

void checkDatabaseCopy(const QString& file)
{
    // A connection local to this call; the process's connection is left as it was.
    auto c = Connection::open(file, databasePassword());
    requireProgramTables(*c);
    // The table check runs first, so a file without the student table fails as NotADatabase before
    // any page is read.
    c->checkWhole();
}

const QStringList& studentColumns()
{
    // Built once, on the first call.
    static const QStringList cols = {
        QStringLiteral("NIS"), QStringLiteral("nisn"), QStringLiteral("Nama"),
        QStringLiteral("ttl"), QStringLiteral("agama"), QStringLiteral("kelamin"),
        QStringLiteral("alamat"), QStringLiteral("kelas"), QStringLiteral("textdata8"),
        QStringLiteral("textdata9"), QStringLiteral("KELAS2"), QStringLiteral("status")};
    return cols;
}

void createShellTables(Connection& c)
{
    QStringList defs;
    // For example "NIS" becomes "[NIS] TEXT COLLATE NOCASE", so every student column compares
    // without regard to case.
    for (const QString& col : studentColumns())
        defs << QStringLiteral("[%1] TEXT COLLATE NOCASE").arg(col);
    c.execute(QStringLiteral("CREATE TABLE tblanggota (%1)").arg(defs.join(QStringLiteral(", "))));
    c.execute(QStringLiteral("CREATE INDEX tblanggota_nis ON tblanggota (NIS)"));
    // Column 0 is id and column 1 is kelas; masterFilterNames reads column 1, and ordering by
    // column 1 in SQL gives insertion order.
    c.execute(QStringLiteral("CREATE TABLE t_kelas (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                             "kelas TEXT COLLATE NOCASE)"));
    c.execute(QStringLiteral("CREATE TABLE t_kelamin (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                             "kelamin TEXT COLLATE NOCASE)"));
}

} // namespace lumadex
