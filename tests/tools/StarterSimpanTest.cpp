// The starter card that lumadex-setup writes is stored exactly as the
// designer saves a layout: opening the designer on a new installation and
// pressing "Simpan" without an edit changes no byte of setting.ini and no
// value of the layout and caption tables.

#include "designer/CardDesigner.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "tests/layout/LayoutTestSupport.h"
#include "tests/support/SetupFolder.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <map>

using namespace lumadex;
using namespace lumadex::test;

namespace {

const char* const kLayoutTables[] = {"ukuran", "ukuran2", "ukuran3", "templete", "templete2"};

// Every row of a table, one line a column as SQLite quotes its value, so a
// number stored as an integer and the same number stored as a real differ.
QStringList quotedRows(Connection& db, const QString& table)
{
    QStringList columns;
    for (const QString& c : db.columns(table))
        columns << QStringLiteral("'%1=' || quote(\"%1\")").arg(c);
    const Recordset rs = db.query(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                      .arg(columns.join(QStringLiteral(" || char(10) || ")), table));
    QStringList rows;
    for (int i = 0; i < rs.recordCount(); ++i)
        rows << rs.row(i).at(0).toString();
    return rows;
}

// The lines of two texts that differ, for a readable failure.
std::string differences(const QByteArray& before, const QByteArray& after)
{
    const QList<QByteArray> a = before.split('\n');
    const QList<QByteArray> b = after.split('\n');
    std::string out;
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QByteArray x = a.value(i), y = b.value(i);
        if (x != y)
            out += "  " + x.toStdString() + "  ->  " + y.toStdString() + "\n";
    }
    return out;
}

using StarterSimpanTest = SetupFolderTest;

} // namespace

TEST_F(StarterSimpanTest, SimpanRightAfterSetupChangesNoByteOfTheSettingsAndNoTableValue)
{
    const QByteArray iniBefore = fileBytes(iniPath());
    ASSERT_FALSE(iniBefore.isEmpty());
    std::map<std::string, QStringList> tablesBefore;
    for (const char* t : kLayoutTables) {
        tablesBefore[t] = quotedRows(dbConnection(), QString::fromLatin1(t));
        ASSERT_EQ(tablesBefore[t].size(), 1) << t;
    }

    {
        CardDesigner designer;
        designer.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&designer));
        QPushButton* simpan = designer.control<QPushButton>(QString::fromLatin1(carddesigner::Command3));
        ASSERT_NE(simpan, nullptr);
        QTest::mouseClick(simpan, Qt::LeftButton);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages.front().text, QStringLiteral("Simpan Sukses"));
        designer.close();
    }

    const QByteArray iniAfter = fileBytes(iniPath());
    EXPECT_TRUE(iniAfter == iniBefore) << "setting.ini changed:\n" << differences(iniBefore, iniAfter);
    for (const char* t : kLayoutTables) {
        const QStringList after = quotedRows(dbConnection(), QString::fromLatin1(t));
        EXPECT_EQ(after, tablesBefore[t])
            << t << " changed:\n"
            << differences(tablesBefore[t].join(QLatin1Char('\n')).toUtf8(), after.join(QLatin1Char('\n')).toUtf8());
    }
}
