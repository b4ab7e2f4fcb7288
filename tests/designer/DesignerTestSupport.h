#pragma once
// Fixtures of the designer tests: a temporary program folder whose database
// holds the five layout tables with their design row, installed as the
// process's connection (the shared layout is discarded before and after);
// a designer window over it; picture files made on the spot.

#include "designer/CardDesigner.h"
#include "layout/LayoutSchema.h"
#include "layout/SharedLayout.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "platform/IniFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace lumadex::test {

// A file's bytes; empty when it cannot be read.
inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A picture of one colour, encoded in the given format.
inline QByteArray encoded(const QSize& size, QColor color, const char* format)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

// A JPEG padded with bytes after its end marker to exactly `total` bytes.
inline QByteArray jpegOfSize(qint64 total)
{
    QByteArray bytes = encoded(QSize(40, 30), Qt::blue, "JPG");
    bytes.append(QByteArray(total - bytes.size(), '\0'));
    return bytes;
}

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
        return readIni(QStringLiteral("Form12"), key, def);
    }
    QByteArray iniBytes() const { return fileBytes(iniPath()); }

private:
    TempProgramFolder folder_;
};

// A designer window test: the stores above and scripted prompts.
class CardDesignerFixture : public ::testing::Test {
protected:
    DesignerStores stores;
    ScriptedPrompts prompts;

    // A designer window, shown.
    std::unique_ptr<CardDesigner> open()
    {
        auto w = std::make_unique<CardDesigner>();
        w->show();
        return w;
    }
    // Clicks the window's button of that name.
    static void click(CardDesigner& w, const QString& name)
    {
        QPushButton* b = w.control<QPushButton>(name);
        ASSERT_NE(b, nullptr) << qPrintable(name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

} // namespace lumadex::test
