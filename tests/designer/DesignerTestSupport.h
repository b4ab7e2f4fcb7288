#pragma once
// Fixture of the designer tests: a temporary program folder whose database
// holds the five layout tables with their design row, installed as the
// process's connection; the shared layout is discarded before and after.

#include "layout/LayoutSchema.h"
#include "layout/SharedLayout.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "platform/IniFile.h"
#include "tests/support/TestSupport.h"

#include <QFile>

namespace lumadex::test {

class DesignerStores {
public:
    DesignerStores()
    {
        discardSharedLayout();
        folder_.write(QStringLiteral("database/.keep"), QByteArray());
        auto c = Connection::create(databasePath(), QStringLiteral("test-key"));
        createLayoutTables(*c);
        seedLayoutTables(*c);
        setDbConnection(std::move(c));
    }
    ~DesignerStores()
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
        return ReadIni(QStringLiteral("Form12"), key, def);
    }
    QByteArray iniBytes() const
    {
        QFile f(IniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    TempProgramFolder folder_;
};

} // namespace lumadex::test
