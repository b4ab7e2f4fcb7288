#pragma once
// Helpers of the main window tests: a program folder with a fresh database
// as the shared connection, and a watcher that closes modal windows.

#include "layout/SharedLayout.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "shell/Db.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace lumadex::test {

// Creates database/base.mdb with the shell's tables in the program folder.
inline void createShellDatabase(const QString& key = databasePassword())
{
    QDir().mkpath(QFileInfo(databasePath()).absolutePath());
    auto c = Connection::create(databasePath(), key);
    createShellTables(*c);
}

// Adds tables of many columns, so that the schema spans many pages (as a
// new installation's, whose card layout tables have many columns).
inline void addWideTables(Connection& c, int count)
{
    Transaction tables(c);
    for (int t = 0; t < count; ++t) {
        QStringList columns;
        for (int i = 0; i < 60; ++i)
            columns << QStringLiteral("column_of_some_length_%1 TEXT").arg(i);
        c.execute(QStringLiteral("CREATE TABLE wide%1 (%2)").arg(t).arg(columns.join(QStringLiteral(", "))));
    }
    tables.commit();
}

// A program folder whose database is open as the shared connection.
struct OpenShellDatabase {
    TempProgramFolder folder;
    OpenShellDatabase()
    {
        createShellDatabase();
        openDatabase();
        discardSharedLayout(); // a new start: the card layout loads from this database
    }
    ~OpenShellDatabase()
    {
        discardSharedLayout();
        closeDbConnection();
    }
    void addStudent(const QString& nis)
    {
        dbConnection().execute(QStringLiteral("insert into tblanggota (NIS, Nama, status) values (?, ?, ?)"),
                               {nis, QStringLiteral("Siswa ") + nis, QStringLiteral("0")});
    }
};

// Closes every modal window that opens while it lives, noting its title;
// onOpen runs first on each (to look at it or press its buttons).
class ModalCloser {
public:
    QStringList titles;
    std::function<void(QWidget*)> onOpen;

    ModalCloser() : alive_(std::make_shared<bool>(true)) { schedule(); }
    ~ModalCloser() { *alive_ = false; }

private:
    void schedule()
    {
        std::weak_ptr<bool> alive = alive_;
        QTimer::singleShot(5, qApp, [this, alive] {
            const auto a = alive.lock();
            if (!a || !*a)
                return;
            if (QWidget* w = QApplication::activeModalWidget()) {
                titles << w->windowTitle();
                if (onOpen)
                    onOpen(w);
                if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                    d->reject();
                else if (w->isVisible())
                    w->close();
            }
            schedule();
        });
    }
    std::shared_ptr<bool> alive_;
};

} // namespace lumadex::test
