#include "platform/Database.h"

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace lumadex {

DbFault dbFaultOfCode(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PROTOCOL:
        return DbFault::Locked;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: // a page that no longer decrypts
        return DbFault::Damaged;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return DbFault::ReadOnly;
    case SQLITE_FULL:
        return DbFault::Full;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_NOLFS:
        return DbFault::Io;
    default:
        return DbFault::Other;
    }
}

QString databaseFaultText(DbFault fault)
{
    switch (fault) {
    case DbFault::Missing:
        return QStringLiteral("File database tidak ditemukan.");
    case DbFault::Locked:
        return QStringLiteral("Database sedang dikunci oleh program lain.");
    case DbFault::WrongKey:
        return QStringLiteral("File tidak dapat dibuka dengan kata sandi database program ini.");
    case DbFault::NotADatabase:
        return QStringLiteral("File tersebut bukan database program ini.");
    case DbFault::Damaged:
        return QStringLiteral("File database rusak atau tidak utuh.");
    case DbFault::ReadOnly:
        return QStringLiteral("File database hanya dapat dibaca, perubahan tidak dapat disimpan.");
    case DbFault::Full:
        return QStringLiteral("Disk penuh, database tidak dapat ditulis.");
    case DbFault::Io:
        return QStringLiteral("File database tidak dapat dibaca atau ditulis.");
    case DbFault::Other:
        break;
    }
    return QStringLiteral("Terjadi kesalahan pada database.");
}

namespace {

DbError errorOf(sqlite3* db, const QString& prefix = QString())
{
    const int rc = sqlite3_extended_errcode(db);
    return DbError(prefix + QString::fromUtf8(sqlite3_errmsg(db)), dbFaultOfCode(rc));
}

// Whether bytes look like encrypted pages: nearly as many different byte
// values as random bytes of that length would show. Text, zeros and a plain
// SQLite file do not.
bool looksEncrypted(const QByteArray& head)
{
    if (head.size() < 64 || head.startsWith(QByteArrayLiteral("SQLite format 3")))
        return false;
    std::bitset<256> seen;
    for (char c : head)
        seen.set(static_cast<unsigned char>(c));
    const double expected = 256.0 * (1.0 - std::pow(255.0 / 256.0, head.size()));
    return seen.count() >= 0.8 * expected;
}

// A file the key does not open: an encrypted file cut short, an encrypted
// file of another key, or something else altogether. Our files are a whole
// number of pages of the size the cipher uses.
DbFault faultOfUnreadableFile(const QString& path, qint64 pageSize)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return DbFault::Other;
    const qint64 size = f.size();
    if (!looksEncrypted(f.read(4096)))
        return DbFault::NotADatabase;
    return pageSize > 0 && size % pageSize == 0 ? DbFault::WrongKey : DbFault::Damaged;
}

} // namespace

// ---- Recordset ------------------------------------------------------------

int Recordset::fieldIndex(const QString& name) const
{
    for (int i = 0; i < names_.size(); ++i)
        if (names_.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Recordset::field(int pos) const
{
    if (eof() || pos_ < 0)
        throw DbError(QStringLiteral("No current record"));
    if (pos < 0 || pos >= names_.size())
        throw DbError(QStringLiteral("Column %1 not found").arg(pos));
    return rows_.at(pos_).at(pos);
}

QVariant Recordset::field(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("Column %1 not found").arg(name));
    return field(i);
}

// ---- RowReader ------------------------------------------------------------

RowReader::RowReader(sqlite3_stmt* st)
    : st_(st), fields_(sqlite3_column_count(st))
{
}

bool RowReader::isNull(int pos) const
{
    return pos < 0 || pos >= fields_ || sqlite3_column_type(st_, pos) == SQLITE_NULL;
}

QString RowReader::text(int pos) const
{
    if (isNull(pos))
        return QString();
    if (sqlite3_column_type(st_, pos) == SQLITE_FLOAT)
        return field(pos).toString(); // as a Recordset's text shows it
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, pos));
    return QString::fromUtf8(p, sqlite3_column_bytes(st_, pos));
}

QByteArrayView RowReader::utf8(int pos) const
{
    if (pos < 0 || pos >= fields_ || sqlite3_column_type(st_, pos) != SQLITE_TEXT)
        return {};
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, pos));
    return QByteArrayView(p, sqlite3_column_bytes(st_, pos));
}

// ---- Statement helper -----------------------------------------------------

namespace {

class Statement {
public:
    // schemaDamaged: the file's schema did not read when it was opened, so a
    // statement that cannot be made of it is refused as damage.
    Statement(sqlite3* db, const QString& sql, bool schemaDamaged = false) : db_(db)
    {
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db, utf8.constData(), utf8.size(), &st_, nullptr) != SQLITE_OK) {
            DbError e = errorOf(db);
            if (schemaDamaged && e.fault() == DbFault::Other)
                throw DbError(e.text(), DbFault::Damaged);
            throw e;
        }
    }
    ~Statement() { sqlite3_finalize(st_); }

    void bind(const QVariantList& params)
    {
        const int expected = sqlite3_bind_parameter_count(st_);
        if (expected != params.size())
            throw DbError(QStringLiteral("Statement expects %1 values, %2 given")
                              .arg(expected).arg(params.size()));
        for (int i = 0; i < params.size(); ++i) {
            const QVariant& v = params.at(i);
            int rc = SQLITE_OK;
            const int idx = i + 1;
            if (v.isNull() || !v.isValid()) {
                rc = sqlite3_bind_null(st_, idx);
            } else {
                switch (v.typeId()) {
                case QMetaType::Bool:
                    rc = sqlite3_bind_int(st_, idx, v.toBool() ? 1 : 0);
                    break;
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::Long:
                case QMetaType::LongLong:
                case QMetaType::Short:
                case QMetaType::UShort:
                case QMetaType::ULong:
                case QMetaType::ULongLong:
                    rc = sqlite3_bind_int64(st_, idx, v.toLongLong());
                    break;
                case QMetaType::Double:
                case QMetaType::Float:
                    rc = sqlite3_bind_double(st_, idx, v.toDouble());
                    break;
                case QMetaType::QByteArray: {
                    const QByteArray b = v.toByteArray();
                    rc = sqlite3_bind_blob(st_, idx, b.constData(), b.size(), SQLITE_TRANSIENT);
                    break;
                }
                default: {
                    const QByteArray t = v.toString().toUtf8();
                    rc = sqlite3_bind_text(st_, idx, t.constData(), t.size(), SQLITE_TRANSIENT);
                }
                }
            }
            if (rc != SQLITE_OK)
                throw errorOf(db_);
        }
    }

    bool step()
    {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw errorOf(db_);
    }

    QVariant column(int i) const { return columnValue(st_, i); }

    static QVariant columnValue(sqlite3_stmt* st, int i)
    {
        switch (sqlite3_column_type(st, i)) {
        case SQLITE_NULL:
            return QVariant();
        case SQLITE_INTEGER:
            return QVariant(static_cast<qlonglong>(sqlite3_column_int64(st, i)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(st, i));
        case SQLITE_BLOB: {
            const void* p = sqlite3_column_blob(st, i);
            return QVariant(QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(st, i)));
        }
        default: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            return QVariant(QString::fromUtf8(p, sqlite3_column_bytes(st, i)));
        }
        }
    }

    sqlite3_stmt* get() const { return st_; }

private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

} // namespace

QVariant RowReader::field(int pos) const
{
    return pos < 0 || pos >= fields_ ? QVariant() : Statement::columnValue(st_, pos);
}

// ---- Connection -----------------------------------------------------------

Connection::Connection(const QString& path, const QString& key, int busyTimeoutMs, bool keepDamaged)
    : path_(path), key_(key.toUtf8()), busyTimeoutMs_(busyTimeoutMs), keepDamaged_(keepDamaged)
{
}

Connection::~Connection()
{
    close();
}

std::unique_ptr<Connection> Connection::open(const QString& path, const QString& key, int busyTimeoutMs)
{
    std::unique_ptr<Connection> c(new Connection(path, key, busyTimeoutMs));
    c->openHandle(false);
    return c;
}

std::unique_ptr<Connection> Connection::openKeepingDamaged(const QString& path, const QString& key,
                                                       int busyTimeoutMs)
{
    std::unique_ptr<Connection> c(new Connection(path, key, busyTimeoutMs, true));
    c->openHandle(false);
    return c;
}

std::unique_ptr<Connection> Connection::create(const QString& path, const QString& key)
{
    if (QFileInfo::exists(path))
        throw DbError(QStringLiteral("%1 already exists").arg(path));
    std::unique_ptr<Connection> c(new Connection(path, key, kBusyTimeoutMs));
    c->openHandle(true);
    return c;
}

void Connection::fail(const QString& what) const
{
    if (!db_)
        throw DbError(what);
    throw errorOf(db_, what + QStringLiteral(": "));
}

bool Connection::firstPageOpens()
{
    // The schema's version stands in the first page's header: it reads
    // without the schema. A first page that does not decrypt with the key,
    // or whose header is no database's, says SQLITE_NOTADB; SQLITE_CORRUPT
    // comes only from a header that decrypted (a file shorter than it says).
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, "PRAGMA schema_version", -1, &st, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(st);
    sqlite3_finalize(st);
    return rc == SQLITE_ROW || (rc & 0xff) == SQLITE_CORRUPT;
}

void Connection::failOpen(int rc, const QString& err)
{
    DbFault fault = dbFaultOfCode(rc);
    if (rc == SQLITE_NOTADB) {
        qint64 pageSize = 0;
        try {
            pageSize = scalar(QStringLiteral("PRAGMA cipher_page_size")).toLongLong();
        } catch (const DbError& e) {
            // Without it the file's length says nothing of its pages.
            qCInfo(lcDb) << "page size of" << path_ << "not read:" << e.text();
        }
        fault = faultOfUnreadableFile(path_, pageSize);
    }
    switch (fault) {
    case DbFault::Locked:
        throw DbError(QStringLiteral("Database is locked by another program: ") + err, DbFault::Locked);
    case DbFault::WrongKey:
        throw DbError(QStringLiteral("Database cannot be read with this key: ") + err, DbFault::WrongKey);
    case DbFault::NotADatabase:
        throw DbError(QStringLiteral("File is not a database of this program: ") + err, DbFault::NotADatabase);
    case DbFault::Damaged:
        throw DbError(QStringLiteral("Database is damaged: ") + err, DbFault::Damaged);
    default:
        throw DbError(QStringLiteral("Database cannot be read: ") + err, fault);
    }
}

namespace {

// The length of the UTF-8 character that starts with lead, at most left
// bytes: a stray continuation byte or a cut-off sequence counts byte by
// byte, so that every byte of the text is read once and none is skipped.
int utf8Length(const unsigned char* p, int left)
{
    const unsigned char lead = *p;
    const int n = lead < 0xc0 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : lead < 0xf8 ? 4 : 1;
    if (n > left)
        return 1;
    for (int i = 1; i < n; ++i)
        if ((p[i] & 0xc0) != 0x80)
            return 1;
    return n;
}

// The characters of a text, each as its bytes.
std::vector<std::string_view> utf8Characters(const unsigned char* p, int bytes)
{
    std::vector<std::string_view> chars;
    for (int i = 0; i < bytes;) {
        const int n = utf8Length(p + i, bytes - i);
        chars.emplace_back(reinterpret_cast<const char*>(p + i), n);
        i += n;
    }
    return chars;
}

// translate(text, from, to); see Database.h.
void sqlTranslate(sqlite3_context* context, int, sqlite3_value** argv)
{
    for (int i = 0; i < 3; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    }
    const unsigned char* text = sqlite3_value_text(argv[0]);
    const int textBytes = sqlite3_value_bytes(argv[0]);
    const unsigned char* from = sqlite3_value_text(argv[1]);
    const int fromBytes = sqlite3_value_bytes(argv[1]);
    const unsigned char* to = sqlite3_value_text(argv[2]);
    const int toBytes = sqlite3_value_bytes(argv[2]);
    if (!text || !from || !to) {
        sqlite3_result_error_nomem(context);
        return;
    }
    // Most texts hold none of the characters: the first bytes of `from`'s
    // characters tell that in one pass, before anything is allocated.
    std::bitset<256> leads;
    for (int i = 0; i < fromBytes; i += utf8Length(from + i, fromBytes - i))
        leads.set(from[i]);
    int first = 0;
    while (first < textBytes && !leads.test(text[first]))
        first += utf8Length(text + first, textBytes - first);
    if (first == textBytes) {
        sqlite3_result_value(context, argv[0]);
        return;
    }
    const std::vector<std::string_view> fromChars = utf8Characters(from, fromBytes);
    const std::vector<std::string_view> toChars = utf8Characters(to, toBytes);
    std::string out(reinterpret_cast<const char*>(text), static_cast<std::size_t>(first));
    out.reserve(static_cast<std::size_t>(textBytes));
    for (int i = first; i < textBytes;) {
        const int n = utf8Length(text + i, textBytes - i);
        const std::string_view c(reinterpret_cast<const char*>(text + i), static_cast<std::size_t>(n));
        i += n;
        const auto at = leads.test(static_cast<unsigned char>(c.front()))
                            ? std::find(fromChars.begin(), fromChars.end(), c)
                            : fromChars.end();
        if (at == fromChars.end())
            out += c;
        else if (const auto k = static_cast<std::size_t>(at - fromChars.begin()); k < toChars.size())
            out += toChars[k];
    }
    sqlite3_result_text64(context, out.data(), out.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// The functions of our own every statement may call.
void addFunctions(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    if (const int rc = sqlite3_create_function_v2(db, "translate", 3, flags, nullptr, sqlTranslate, nullptr,
                                                  nullptr, nullptr);
        rc != SQLITE_OK)
        throw DbError(QStringLiteral("Cannot add the SQL function translate: ") + QString::fromUtf8(sqlite3_errstr(rc)),
                      dbFaultOfCode(rc));
}

} // namespace

void Connection::openHandle(bool create)
{
    damageAtOpen_.reset();
    if (!create && !QFileInfo(path_).isFile())
        throw DbError(QStringLiteral("Database file not found: %1").arg(path_), DbFault::Missing);
    const QByteArray p = QFile::encodeName(path_);
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    if (const int rc = sqlite3_open_v2(p.constData(), &db_, flags, nullptr); rc != SQLITE_OK) {
        const QString err = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError(QStringLiteral("Cannot open database: ") + err, dbFaultOfCode(rc));
    }
    try {
        // Another program's lock is waited out from the very first read.
        sqlite3_busy_timeout(db_, busyTimeoutMs_);
        addFunctions(db_);
        if (sqlite3_key(db_, key_.constData(), key_.size()) != SQLITE_OK)
            fail(QStringLiteral("Cannot set database key"));
        // A wrong key only shows once a page is read: read the schema.
        if (sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
            const int rc = sqlite3_extended_errcode(db_) & 0xff;
            const QString err = QString::fromUtf8(sqlite3_errmsg(db_));
            if (dbFaultOfCode(rc) != DbFault::Locked && firstPageOpens()) {
                // The key opens the file: it is ours, and damaged.
                DbError damage(QStringLiteral("Database is damaged: ") + err, DbFault::Damaged);
                if (!keepDamaged_)
                    throw damage;
                damageAtOpen_.emplace(damage);
            } else {
                failOpen(rc, err);
            }
        }
        sqlite3_exec(db_, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
        // Every page read is decrypted; a cache that holds the register of a
        // large school (some MB) lets repeated list reads skip that work.
        sqlite3_exec(db_, "PRAGMA cache_size=-32768", nullptr, nullptr, nullptr);
    } catch (...) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

void Connection::close()
{
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

void Connection::reopen()
{
    close();
    openHandle(false);
}

int Connection::execute(const QString& sql, const QVariantList& params)
{
    if (!db_)
        throw DbError(QStringLiteral("Connection is closed"));
    Statement st(db_, sql, damageAtOpen_.has_value());
    st.bind(params);
    while (st.step()) {
    }
    return sqlite3_changes(db_);
}

Recordset Connection::query(const QString& sql, const QVariantList& params)
{
    if (!db_)
        throw DbError(QStringLiteral("Connection is closed"));
    Statement st(db_, sql, damageAtOpen_.has_value());
    st.bind(params);
    Recordset rs;
    const int n = sqlite3_column_count(st.get());
    for (int i = 0; i < n; ++i)
        rs.names_ << QString::fromUtf8(sqlite3_column_name(st.get(), i));
    while (st.step()) {
        QVector<QVariant> row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.append(st.column(i));
        rs.rows_.append(std::move(row));
    }
    return rs;
}

void Connection::forEachRow(const QString& sql, const QVariantList& params,
                            const std::function<void(const RowReader&)>& onRow)
{
    if (!db_)
        throw DbError(QStringLiteral("Connection is closed"));
    Statement st(db_, sql, damageAtOpen_.has_value());
    st.bind(params);
    const RowReader reader(st.get());
    while (st.step())
        onRow(reader);
}

QVariant Connection::scalar(const QString& sql, const QVariantList& params)
{
    Recordset rs = query(sql, params);
    if (rs.recordCount() == 0 || rs.fieldCount() == 0)
        return QVariant();
    return rs.row(0).at(0);
}

Transaction::Transaction(Connection& c) : c_(c), nested_(c.inTransaction())
{
    if (nested_)
        c_.execute(QStringLiteral("SAVEPOINT lumadex_inner"));
    else
        c_.begin();
}

Transaction::~Transaction()
{
    if (done_)
        return;
    try {
        if (!nested_)
            c_.rollback();
        else if (c_.inTransaction()) {
            c_.execute(QStringLiteral("ROLLBACK TO lumadex_inner"));
            c_.execute(QStringLiteral("RELEASE lumadex_inner"));
        }
    } catch (const DbError& e) {
        qCWarning(lcDb) << "rollback failed:" << e.text();
    }
}

void Transaction::commit()
{
    c_.execute(nested_ ? QStringLiteral("RELEASE lumadex_inner") : QStringLiteral("COMMIT"));
    done_ = true;
}

void Connection::begin() { execute(QStringLiteral("BEGIN IMMEDIATE")); }
void Connection::commit() { execute(QStringLiteral("COMMIT")); }
void Connection::rollback()
{
    if (inTransaction())
        execute(QStringLiteral("ROLLBACK"));
}
bool Connection::inTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

bool Connection::hasTable(const QString& table)
{
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"),
                  {table}).toInt() > 0;
}

QStringList Connection::columns(const QString& table)
{
    QStringList out;
    QString quoted = table;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    Recordset rs = query(QStringLiteral("PRAGMA table_info(\"%1\")").arg(quoted));
    const int name = rs.fieldIndex(QStringLiteral("name"));
    for (int i = 0; i < rs.recordCount(); ++i)
        out << rs.row(i).at(name).toString();
    return out;
}

namespace {

// The copy that backupTo writes goes through a thin layer over the system's
// own file layer of SQLite, which notes the errno of the first call on the
// copy's files that failed (the copy itself, its rollback journal, the
// folder they stand in). SQLite's own result code alone does not tell what
// failed: a journal's write the disk refused leaves the copy's own file
// without an errno, and reads the live database failed are I/O errors too.
// Everything of such a copy runs on the thread that called backupTo, so the
// note is the thread's own.
constexpr char kCopyVfsName[] = "lumadex-copy";

struct CopyFault {
    bool failed = false;
    int code = 0; // the errno, 0 where the system gave none
};
thread_local CopyFault tCopyFault;

void noteCopyFault(int code)
{
    if (!tCopyFault.failed)
        tCopyFault = {true, code};
}

struct CopyFile {
    sqlite3_file base;
    sqlite3_file* real; // the system layer's file, right behind this one
};

sqlite3_file* realOf(sqlite3_file* f)
{
    return reinterpret_cast<CopyFile*>(f)->real;
}

// Notes a failed call on the file: the errno the system layer kept for it;
// a full disk, which that layer words as SQLITE_FULL without one, as ENOSPC.
int noted(sqlite3_file* real, int rc)
{
    // A read past the end of the new file and another's lock are no faults.
    if (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_IOERR_SHORT_READ)
        return rc;
    int code = 0;
    if (real->pMethods->xFileControl(real, SQLITE_FCNTL_LAST_ERRNO, &code) != SQLITE_OK)
        code = 0;
    if (code == 0 && (rc & 0xff) == SQLITE_FULL)
        code = ENOSPC;
    noteCopyFault(code);
    return rc;
}

int copyClose(sqlite3_file* f)
{
    sqlite3_file* real = realOf(f);
    const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    if (rc != SQLITE_OK)
        noteCopyFault(errno);
    return rc;
}
// A call of the file's methods passed on to the system layer's file, with
// its failure noted, or as it is.
template <auto Method, typename... Args>
int notedCall(sqlite3_file* f, Args... args)
{
    sqlite3_file* real = realOf(f);
    return noted(real, (real->pMethods->*Method)(real, args...));
}
template <auto Method, typename... Args>
int passedCall(sqlite3_file* f, Args... args)
{
    sqlite3_file* real = realOf(f);
    return (real->pMethods->*Method)(real, args...);
}

// Version 1: the copy is written through a rollback journal, never a WAL
// nor a memory map.
const sqlite3_io_methods kCopyFileMethods = {
    1,
    copyClose,
    notedCall<&sqlite3_io_methods::xRead, void*, int, sqlite3_int64>,
    notedCall<&sqlite3_io_methods::xWrite, const void*, int, sqlite3_int64>,
    notedCall<&sqlite3_io_methods::xTruncate, sqlite3_int64>,
    notedCall<&sqlite3_io_methods::xSync, int>,
    notedCall<&sqlite3_io_methods::xFileSize, sqlite3_int64*>,
    notedCall<&sqlite3_io_methods::xLock, int>,
    notedCall<&sqlite3_io_methods::xUnlock, int>,
    passedCall<&sqlite3_io_methods::xCheckReservedLock, int*>,
    passedCall<&sqlite3_io_methods::xFileControl, int, void*>,
    passedCall<&sqlite3_io_methods::xSectorSize>,
    passedCall<&sqlite3_io_methods::xDeviceCharacteristics>,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

sqlite3_vfs* systemVfs()
{
    static sqlite3_vfs* const vfs = sqlite3_vfs_find(nullptr);
    return vfs;
}

int copyOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* file = reinterpret_cast<CopyFile*>(f);
    file->base.pMethods = nullptr;
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    const int rc = systemVfs()->xOpen(systemVfs(), name, file->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        // The system layer returns right after the refused open.
        noteCopyFault(errno);
        return rc;
    }
    file->base.pMethods = &kCopyFileMethods;
    return rc;
}
int copyDelete(sqlite3_vfs*, const char* name, int syncFolder)
{
    const int rc = systemVfs()->xDelete(systemVfs(), name, syncFolder);
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_DELETE_NOENT)
        noteCopyFault(errno);
    return rc;
}
int copyAccess(sqlite3_vfs*, const char* name, int flags, int* out)
{
    return systemVfs()->xAccess(systemVfs(), name, flags, out);
}
int copyFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return systemVfs()->xFullPathname(systemVfs(), name, size, out);
}
void* copyDlOpen(sqlite3_vfs*, const char* name)
{
    return systemVfs()->xDlOpen(systemVfs(), name);
}
void copyDlError(sqlite3_vfs*, int size, char* out)
{
    systemVfs()->xDlError(systemVfs(), size, out);
}
void (*copyDlSym(sqlite3_vfs*, void* lib, const char* symbol))(void)
{
    return systemVfs()->xDlSym(systemVfs(), lib, symbol);
}
void copyDlClose(sqlite3_vfs*, void* lib)
{
    systemVfs()->xDlClose(systemVfs(), lib);
}
int copyRandomness(sqlite3_vfs*, int size, char* out)
{
    return systemVfs()->xRandomness(systemVfs(), size, out);
}
int copySleep(sqlite3_vfs*, int micros)
{
    return systemVfs()->xSleep(systemVfs(), micros);
}
int copyCurrentTime(sqlite3_vfs*, double* out)
{
    return systemVfs()->xCurrentTime(systemVfs(), out);
}
int copyGetLastError(sqlite3_vfs*, int size, char* out)
{
    return systemVfs()->xGetLastError(systemVfs(), size, out);
}
int copyCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out)
{
    return systemVfs()->xCurrentTimeInt64(systemVfs(), out);
}

// Registers the layer once; its name for sqlite3_open_v2.
const char* copyVfs()
{
    static const bool registered = [] {
        static sqlite3_vfs vfs = {
            2,
            int(sizeof(CopyFile)) + systemVfs()->szOsFile,
            systemVfs()->mxPathname,
            nullptr,
            kCopyVfsName,
            nullptr,
            copyOpen,
            copyDelete,
            copyAccess,
            copyFullPathname,
            copyDlOpen,
            copyDlError,
            copyDlSym,
            copyDlClose,
            copyRandomness,
            copySleep,
            copyCurrentTime,
            copyGetLastError,
            copyCurrentTimeInt64,
            nullptr,
            nullptr,
            nullptr,
        };
        return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    }();
    return registered ? kCopyVfsName : nullptr;
}

} // namespace

bool Connection::backupTo(const QString& destPath, const std::function<bool()>& afterEachStep)
{
    if (!db_)
        throw DbError(QStringLiteral("Connection is closed"));
    const QString tmp = destPath + QStringLiteral(".part");
    QFile::remove(tmp);
    sqlite3* dest = nullptr;
    const QByteArray p = QFile::encodeName(tmp);
    tCopyFault = {};
    int rc = sqlite3_open_v2(p.constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, copyVfs());
    if (rc == SQLITE_OK)
        rc = sqlite3_key(dest, key_.constData(), key_.size());
    bool ok = rc == SQLITE_OK;
    bool stopped = false;
    QString err;
    if (ok) {
        sqlite3_backup* b = sqlite3_backup_init(dest, "main", db_, "main");
        if (b) {
            while ((rc = sqlite3_backup_step(b, kBackupPagesPerStep)) == SQLITE_OK) {
                if (afterEachStep && !afterEachStep()) {
                    stopped = true;
                    break;
                }
            }
            sqlite3_backup_finish(b);
            ok = rc == SQLITE_DONE;
        } else {
            rc = sqlite3_errcode(dest);
            ok = false;
        }
        if (ok) {
            rc = sqlite3_exec(dest, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
            ok = rc == SQLITE_OK;
        }
        if (!ok && !stopped)
            err = QString::fromUtf8(sqlite3_errmsg(dest));
    } else if (dest) {
        err = QString::fromUtf8(sqlite3_errmsg(dest));
    }
    sqlite3_close_v2(dest);
    // What the copy's files met; a failure on them without an errno is the
    // destination's all the same.
    const CopyFault copyFault = tCopyFault;
    tCopyFault = {};
    int systemCode = copyFault.failed ? (copyFault.code != 0 ? copyFault.code : EIO) : 0;
    if (ok && std::rename(p.constData(), QFile::encodeName(destPath).constData()) != 0) {
        systemCode = errno;
        err = QStringLiteral("cannot write %1").arg(destPath);
        rc = SQLITE_CANTOPEN;
        ok = false;
    }
    if (!ok) {
        // The copy goes, and with it the rollback journal a failed write
        // (a full disk) leaves beside it.
        QFile::remove(tmp);
        QFile::remove(tmp + QStringLiteral("-journal"));
        if (stopped)
            return false;
        if (systemCode != 0)
            err += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(systemCode)));
        throw DbError(QStringLiteral("Backup failed: ") + err, dbFaultOfCode(rc), systemCode);
    }
    return true;
}

int Connection::backupStepCount()
{
    const qint64 pages = scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
    return int((pages + kBackupPagesPerStep - 1) / kBackupPagesPerStep);
}

std::function<std::unique_ptr<Connection>()> Connection::opener() const
{
    return [path = path_, key = QString::fromUtf8(key_), wait = busyTimeoutMs_] {
        return Connection::open(path, key, wait);
    };
}

void Connection::checkWhole()
{
    QStringList problems;
    try {
        Recordset rs = query(QStringLiteral("PRAGMA quick_check"));
        for (int i = 0; i < rs.recordCount(); ++i) {
            const QString line = rs.row(i).value(0).toString();
            if (line.compare(QLatin1String("ok"), Qt::CaseInsensitive) != 0)
                problems += line.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        }
        if (problems.size() > 5)
            problems = problems.mid(0, 5) << QStringLiteral("...");
        // A file cut inside its last page can still pass: the cut may fall in
        // bytes no check reads. A whole database is a whole number of pages.
        const qint64 pages = scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
        const qint64 pageSize = scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
        const qint64 size = QFileInfo(path_).size();
        if (problems.isEmpty() && size != pages * pageSize)
            problems << QStringLiteral("file holds %1 bytes, %2 pages of %3 bytes expected")
                            .arg(size).arg(pages).arg(pageSize);
    } catch (const DbError& e) {
        if (e.fault() == DbFault::Locked)
            throw;
        problems << e.text();
    }
    if (!problems.isEmpty())
        throw DbError(QStringLiteral("Database is damaged: ") + problems.join(QStringLiteral("; ")),
                      DbFault::Damaged);
}

bool Connection::fileOpensWithKey(const QString& file, const QString& mustHaveTable) const
{
    try {
        auto other = Connection::open(file, QString::fromUtf8(key_));
        return mustHaveTable.isEmpty() || other->hasTable(mustHaveTable);
    } catch (const DbError& e) {
        qCInfo(lcDb) << file << "does not open with the key:" << e.text();
        return false;
    }
}

// ---- The shared connection -------------------------------------------------

namespace {
std::unique_ptr<Connection>& holder()
{
    static std::unique_ptr<Connection> c;
    return c;
}
} // namespace

Connection& dbConnection()
{
    if (!holder())
        throw DbError(QStringLiteral("The database is not open"));
    return *holder();
}

bool hasDbConnection() { return holder() != nullptr; }
void setDbConnection(std::unique_ptr<Connection> c) { holder() = std::move(c); }
void closeDbConnection() { holder().reset(); }

} // namespace lumadex
