#pragma once
// Helpers of the register's tests: a program folder with a fresh database
// (student, filter-group, caption and layout tables, the ten field captions
// named as a school names them) open as the shared connection, scripted
// prompts and the texts of the messages shown, quick ways to add students
// and filter groups, and a fixture for one window over that register.

#include "layout/LayoutSchema.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "platform/ui/FormTable.h"
#include "shell/Db.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <memory>

namespace lumadex::test {

// The field captions the fixture stores, in field order.
inline QStringList registerCaptions()
{
    return {QStringLiteral("NIS"),      QStringLiteral("NISN"),          QStringLiteral("Nama"),
            QStringLiteral("Tempat/Tgl Lahir"), QStringLiteral("Agama"), QStringLiteral("Jenis Kelamin"),
            QStringLiteral("Alamat"),   QStringLiteral("Kelas"),         QStringLiteral("Gol. Darah"),
            QStringLiteral("No. Telepon")};
}

class RegisterDatabaseTest : public ::testing::Test {
protected:
    TempProgramFolder folder;
    ScriptedPrompts prompts;

    void SetUp() override
    {
        QDir().mkpath(folder.file(QStringLiteral("database")));
        QDir().mkpath(folder.file(QStringLiteral("photos")));
        QDir().mkpath(folder.file(QStringLiteral("images")));
        auto c = Connection::create(databasePath(), QStringLiteral("sandema"));
        createShellTables(*c);
        createLayoutTables(*c);
        seedLayoutTables(*c);
        const QStringList captions = registerCaptions();
        const char* const columns[] = {"Label5", "Label6", "Label7", "Label8", "Label9",
                                       "Label10", "Label11", "Text3", "Text3_8", "Text3_9"};
        for (int i = 0; i < 10; ++i) {
            const QString table = i < 7 ? QStringLiteral("templete") : QStringLiteral("templete2");
            c->execute(QStringLiteral("UPDATE %1 SET [%2] = ?").arg(table, QLatin1String(columns[i])),
                       {captions.at(i)});
        }
        setDbConnection(std::move(c));
    }
    void TearDown() override { closeDbConnection(); }

    Connection& db() { return dbConnection(); }

    // Adds a student: values of NIS, nisn, Nama, ... KELAS2 in column order
    // (missing ones empty), with the given card status.
    void addStudent(const QStringList& values, const QString& status = QStringLiteral("0"))
    {
        QVariantList row;
        for (int i = 0; i < 11; ++i)
            row << values.value(i);
        row << status;
        db().execute(QStringLiteral("INSERT INTO tblanggota (NIS, nisn, Nama, ttl, agama, kelamin, alamat, kelas, "
                                    "textdata8, textdata9, KELAS2, status) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
                     row);
    }

    void addGroup(const QString& name)
    {
        db().execute(QStringLiteral("INSERT INTO t_kelas (kelas) VALUES (?)"), {name});
    }

    // The texts of the messages shown so far, in order.
    QStringList messageTexts() const
    {
        QStringList out;
        for (const ShownMessage& m : prompts.messages)
            out << m.text;
        return out;
    }
};

// A register fixture with one window under test: it closes before the
// database, and its controls are found by name.
template <class Window>
class RegisterWindowTest : public RegisterDatabaseTest {
protected:
    std::unique_ptr<Window> window;

    void TearDown() override
    {
        window.reset();
        RegisterDatabaseTest::TearDown();
    }

    template <class T>
    T* control(const char* name) const
    {
        T* c = form::find<T>(window.get(), name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    void click(const char* button) { QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton); }
};

} // namespace lumadex::test
