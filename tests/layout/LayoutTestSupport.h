#pragma once
// Fixtures of the layout tests: a fake text measure, and a program folder
// with a database holding the seeded layout tables and a settings file, on
// a connection of its own or as the process's connection.

#include "layout/LayoutSchema.h"
#include "layout/SharedLayout.h"
#include "layout/TextMeasure.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "platform/IniFile.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QStringList>

#include <cmath>
#include <memory>

namespace lumadex::test {

// Every character 100 twips wide (150 in bold), every line 200 high.
class FakeMeasure : public TextMeasure {
public:
    static double charWidth(const FontStyle& f) { return f.bold ? 150 : 100; }
    QSizeF textExtent(const QString& text, const FontStyle& font) const override
    {
        const QStringList lines
            = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
        int widest = 0;
        for (const QString& l : lines)
            widest = std::max(widest, static_cast<int>(l.size()));
        return QSizeF(widest * charWidth(font), 200.0 * lines.size());
    }
    double wrappedHeight(const QString& text, const FontStyle& font, double width) const override
    {
        const int perLine = std::max(1, static_cast<int>(width / charWidth(font)));
        int lines = 0;
        for (const QString& l :
             QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n')))
            lines += std::max(1, static_cast<int>(std::ceil(double(l.size()) / perLine)));
        return 200.0 * lines;
    }
};

// A program folder whose database holds the five seeded layout tables.
class LayoutStores {
public:
    LayoutStores()
    {
        db_ = Connection::create(databasePath(), QStringLiteral("test-key"));
        createLayoutTables(*db_);
        seedLayoutTables(*db_);
    }
    Connection& db() { return *db_; }
    std::unique_ptr<Connection> take() { return std::move(db_); }
    const TempProgramFolder& folder() const { return folder_; }

    void sql(const QString& statement) { db_->execute(statement); }
    void setColumn(const QString& table, const QString& column, const QVariant& value)
    {
        db_->execute(QStringLiteral("UPDATE %1 SET \"%2\" = ?").arg(table, column), {value});
    }
    // Rebuilds a table without one of its columns, or with it renamed.
    void dropColumn(const QString& table, const QString& column) { rebuild(table, column, QString()); }
    void renameColumn(const QString& table, const QString& column, const QString& to) { rebuild(table, column, to); }
    void rebuild(const QString& table, const QString& column, const QString& renameTo)
    {
        QStringList keep;
        for (const QString& c : db_->columns(table)) {
            if (c.compare(column, Qt::CaseInsensitive) != 0)
                keep << QLatin1Char('"') + c + QLatin1Char('"');
            else if (!renameTo.isEmpty())
                keep << QLatin1Char('"') + c + QLatin1String("\" AS \"") + renameTo + QLatin1Char('"');
        }
        const QString cols = keep.join(QLatin1Char(','));
        db_->execute(QStringLiteral("CREATE TABLE tmp_copy AS SELECT %1 FROM %2").arg(cols, table));
        db_->execute(QStringLiteral("DROP TABLE %1").arg(table));
        db_->execute(QStringLiteral("ALTER TABLE tmp_copy RENAME TO %1").arg(table));
    }
    // Writes setting.ini with the lines under [Form12].
    void settings(const QString& lines)
    {
        QFile f(folder_.file(QStringLiteral("setting.ini")));
        if (lines.isNull()) {
            f.remove();
            return;
        }
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write((QStringLiteral("[Form12]\n") + lines + QStringLiteral("\n")).toUtf8());
    }

private:
    TempProgramFolder folder_;
    std::unique_ptr<Connection> db_ = [this] {
        folder_.write(QStringLiteral("database/.keep"), QByteArray());
        return std::unique_ptr<Connection>();
    }();
};

// A second connection on the program folder's database that holds its
// exclusive lock, as another program would, until release() or its end.
class ExclusiveLock {
public:
    explicit ExclusiveLock(const QString& key)
        : c_(Connection::open(databasePath(), key, 100))
    {
        c_->execute(QStringLiteral("BEGIN EXCLUSIVE"));
    }
    ~ExclusiveLock() { release(); }
    void release()
    {
        if (c_ && c_->inTransaction())
            c_->rollback();
        c_.reset();
    }

private:
    std::unique_ptr<Connection> c_;
};

// The process's connection opened again on the same file with a short wait
// for another program's lock, so that a test of a lock runs quickly.
inline void reopenWithShortWait(const QString& key)
{
    setDbConnection(nullptr);
    setDbConnection(Connection::open(databasePath(), key, 100));
}

// A file's bytes; empty when it cannot be read.
inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A temporary program folder whose database holds the five layout tables
// with their design row, installed as the process's connection; the shared
// layout is discarded before and after.
class SharedLayoutStores {
public:
    SharedLayoutStores()
    {
        discardSharedLayout();
        folder_.write(QStringLiteral("database/.keep"), QByteArray());
        auto c = Connection::create(databasePath(), QStringLiteral("test-key"));
        createLayoutTables(*c);
        seedLayoutTables(*c);
        setDbConnection(std::move(c));
    }
    ~SharedLayoutStores()
    {
        discardSharedLayout();
        closeDbConnection();
    }

    Connection& db() { return dbConnection(); }
    const TempProgramFolder& folder() const { return folder_; }

    QVariant value(const QString& table, const QString& column)
    {
        return db().scalar(QStringLiteral("SELECT \"%1\" FROM %2").arg(column, table));
    }
    int rows(const QString& table)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }
    // Every value of the table's rows, for before/after comparisons.
    QList<QVariantList> dump(const QString& table)
    {
        const Recordset rs = db().query(QStringLiteral("SELECT * FROM %1").arg(table));
        QList<QVariantList> out;
        for (int i = 0; i < rs.recordCount(); ++i)
            out << QVariantList(rs.row(i).begin(), rs.row(i).end());
        return out;
    }
    QString setting(const QString& key, const QString& def = QStringLiteral("<missing>"))
    {
        return readIni(QStringLiteral("Form12"), key, def);
    }
    QByteArray iniBytes() const { return fileBytes(iniPath()); }

private:
    TempProgramFolder folder_;
};

} // namespace lumadex::test
