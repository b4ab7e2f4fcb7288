#pragma once
// The program's one database connection: an encrypted SQLite (SQLCipher) file.
// Every statement binds its values; nothing builds SQL from input.

#include "platform/Logging.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

namespace lumadex {

// What is wrong with a database file, as far as the operator can act on it.
enum class DbFault {
    Other,        // a failing statement of no kind below
    Missing,      // no such file
    Locked,       // another program held a lock longer than the wait
    WrongKey,     // an encrypted database that the key does not open
    NotADatabase, // not one of our databases (plain file, unencrypted, empty)
    Damaged,      // one of our databases, cut short or corrupt
    ReadOnly,     // the file or its folder may not be written
    Full,         // the disk (or the database's page limit) is full
    Io,           // the file cannot be opened, read or written on its disk
};

class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, DbFault fault = DbFault::Other, int systemCode = 0)
        : std::runtime_error(message.toStdString()), fault_(fault), systemCode_(systemCode) {}
    QString text() const { return QString::fromStdString(what()); }
    DbFault fault() const { return fault_; }
    // The errno of a failed call on a file the operation makes (the copy
    // of Connection::backupTo); else 0.
    int systemCode() const { return systemCode_; }
private:
    DbFault fault_;
    int systemCode_;
};

// The fault behind an SQLite result code (basic or extended).
DbFault dbFaultOfCode(int sqliteResultCode);

// What a fault means for the operator, in a sentence of the program's own.
QString databaseFaultText(DbFault fault);
// The operator's text for a failed database operation: its fault's sentence,
// never SQLite's own words (those belong in the log).
inline QString databaseErrorText(const DbError& e) { return databaseFaultText(e.fault()); }

// A fully read result: rows are kept in memory, so the record count is known
// (the static cursor the program relies on) and the set can be walked freely.
// Values are QVariant: a NULL column is a null QVariant, distinct from "".
class Recordset {
public:
    Recordset() = default;

    int recordCount() const { return rows_.size(); }
    int fieldCount() const { return names_.size(); }
    QString fieldName(int pos) const { return names_.value(pos); }
    // Position of a column by name, without regard to case; -1 when absent.
    int fieldIndex(const QString& name) const;
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }

    // Cursor over the rows.
    bool eof() const { return pos_ >= rows_.size(); }
    bool bof() const { return pos_ < 0 || rows_.isEmpty(); }
    void moveFirst() { pos_ = 0; }
    void moveNext() { ++pos_; }
    int position() const { return pos_; }

    // Values of the current row. Throws DbError at eof or for an unknown column.
    QVariant field(int pos) const;
    QVariant field(const QString& name) const;
    // Current row's column as text; NULL gives "".
    QString text(int pos) const { return field(pos).toString(); }
    QString text(const QString& name) const { return field(name).toString(); }

    // Direct access without the cursor.
    const QVector<QVariant>& row(int i) const { return rows_.at(i); }
    const QStringList& fieldNames() const { return names_; }

private:
    friend class Connection;
    QStringList names_;
    QVector<QVector<QVariant>> rows_;
    int pos_ = 0;
};

// The current row of a streamed query (Connection::forEachRow): valid only
// while the callback that received it runs. Reads by position; out-of-range
// positions read as NULL.
class RowReader {
public:
    int fieldCount() const { return fields_; }
    bool isNull(int pos) const;
    // The column as text; NULL gives "".
    QString text(int pos) const;
    // The bytes of a column stored as text (UTF-8), valid until the next
    // row; an empty view for any other column (NULL, a number, a blob).
    QByteArrayView utf8(int pos) const;
    QVariant field(int pos) const;

private:
    friend class Connection;
    explicit RowReader(sqlite3_stmt* st);
    sqlite3_stmt* st_;
    int fields_;
};

// Every connection's statements may call, beside SQLite's own functions:
//   translate(text, from, to)  the text with each character of `from`
//       replaced by the character at the same place in `to`, and dropped
//       where `to` is shorter; characters are read as UTF-8, a NULL argument
//       gives NULL. A text holding no character of `from` comes back as it
//       was, without a copy of it being made.
class Connection {
public:
    // How long a statement waits for another program's lock before it fails.
    static constexpr int kBusyTimeoutMs = 5000;

    // Opens an existing database file with its key and proves the key by
    // reading the schema, waiting up to busyTimeoutMs for a lock first.
    // Throws DbError whose fault tells a missing file, a lock, a wrong key,
    // a file that is no database of ours and a damaged one apart.
    static std::unique_ptr<Connection> open(const QString& path, const QString& key,
                                            int busyTimeoutMs = kBusyTimeoutMs);
    // As open(), but a database whose first page opens with the key while a
    // page the schema needs is damaged stays open (damageAtOpen() says what
    // is wrong), so that it can still be replaced by a restore. Its
    // statements fail as damaged. reopen() opens it the same way.
    static std::unique_ptr<Connection> openKeepingDamaged(const QString& path, const QString& key,
                                                          int busyTimeoutMs = kBusyTimeoutMs);
    // Creates a new, empty database file with the key (fails if it exists).
    static std::unique_ptr<Connection> create(const QString& path, const QString& key);

    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool isOpen() const { return db_ != nullptr; }
    void close();
    // Opens the same file again with the same key (after a restore).
    void reopen();
    // The damage found when the file was last opened keeping it open.
    const std::optional<DbError>& damageAtOpen() const { return damageAtOpen_; }
    QString path() const { return path_; }

    // Runs one statement with bound values (positional "?" parameters).
    // Returns the number of rows changed. Throws DbError.
    int execute(const QString& sql, const QVariantList& params = {});
    // Runs a query and reads all of its rows. Throws DbError.
    Recordset query(const QString& sql, const QVariantList& params = {});
    // Runs a query and hands each row to onRow as it is read, without
    // keeping it: for large results read straight into the caller's own
    // form. Throws DbError (also for a failure after some rows were handed).
    void forEachRow(const QString& sql, const QVariantList& params,
                    const std::function<void(const RowReader&)>& onRow);
    // The first column of the first row, or a null QVariant when no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    void begin();
    void commit();
    void rollback();
    bool inTransaction() const;

    bool hasTable(const QString& table);
    QStringList columns(const QString& table);

    // Writes a consistent copy of the whole database to destPath, encrypted
    // with the same key, replacing any file there. The pages are copied a
    // few hundred at a time; afterEachStep, when given, is called between
    // two steps, and the copy stops when it returns false: nothing of it
    // stays and backupTo returns false. Throws DbError; a failure of the
    // copy's own files (the copy, its journal) carries the errno the system
    // gave, EIO where it gave none (DbError::systemCode); a failure with
    // systemCode 0 is this database's.
    bool backupTo(const QString& destPath, const std::function<bool()>& afterEachStep = {});
    // How many steps backupTo takes for the database as it stands: one for
    // every kBackupPagesPerStep pages (afterEachStep comes after each but
    // the last).
    int backupStepCount();
    static constexpr int kBackupPagesPerStep = 256;

    // Opens this connection's file again with its key, as a connection of
    // its own. What it returns holds copies of the file's name and the key
    // only: it may be called on another thread, whose work then never
    // touches this connection.
    std::function<std::unique_ptr<Connection>()> opener() const;

    // Reads every page: PRAGMA quick_check must say "ok" and the file must
    // hold exactly the pages the database counts. Throws DbError (Damaged,
    // with what was found; or Locked) when the database is not whole.
    void checkWhole();

    // Checks, without touching this connection, that a file opens with our
    // key and holds the table.
    bool fileOpensWithKey(const QString& file, const QString& mustHaveTable) const;

    sqlite3* handle() const { return db_; }

private:
    Connection(const QString& path, const QString& key, int busyTimeoutMs, bool keepDamaged = false);
    void openHandle(bool create);
    // Whether the file's first page opens with the key, whatever its schema.
    bool firstPageOpens();
    // Throws the fault of a failed first read of the file.
    [[noreturn]] void failOpen(int sqliteResultCode, const QString& sqliteMessage);
    [[noreturn]] void fail(const QString& what) const;

    QString path_;
    QByteArray key_;
    int busyTimeoutMs_;
    bool keepDamaged_;
    std::optional<DbError> damageAtOpen_;
    sqlite3* db_ = nullptr;
};

// Commits on commit(), rolls back when left without it. Inside another
// transaction it is a savepoint: its rollback undoes only its own work, and
// its commit becomes final with the outer transaction's.
class Transaction {
public:
    explicit Transaction(Connection& c);
    ~Transaction();
    void commit();
private:
    Connection& c_;
    bool nested_;
    bool done_ = false;
};

// The process's one open connection, shared by every subsystem. The shell
// opens it at start-up; tests install their own.
Connection& dbConnection(); // throws DbError when none is open
bool hasDbConnection();
void setDbConnection(std::unique_ptr<Connection> c); // takes ownership; nullptr closes
void closeDbConnection();

} // namespace lumadex
