#pragma once
// Fixtures of the layout tests: a fake text measure, and a program folder
// with a database holding the seeded layout tables and a settings file.

#include "layout/LayoutSchema.h"
#include "layout/TextMeasure.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QStringList>

#include <cmath>
#include <memory>

namespace lumadex::test {

// Every character 100 twips wide (150 in bold), every line 200 high.
class FakeMeasure : public TextMeasure {
public:
    static double charWidth(const FontSpec& f) { return f.bold ? 150 : 100; }
    QSizeF textExtent(const QString& text, const FontSpec& font) const override
    {
        const QStringList lines
            = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
        int widest = 0;
        for (const QString& l : lines)
            widest = std::max(widest, static_cast<int>(l.size()));
        return QSizeF(widest * charWidth(font), 200.0 * lines.size());
    }
    double wrappedHeight(const QString& text, const FontSpec& font, double width) const override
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

} // namespace lumadex::test
