#pragma once
// The print queue's test fixture: the register's database, a way to add
// many students, the queue window opened with a fake queue report that
// records every collection it is handed, and the statuses as stored.

#include "platform/ui/FormTable.h"
#include "printing/PrintQueueWindow.h"
#include "shell/StudentRecordCollection.h"
#include "tests/register/RegisterTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <vector>

namespace lumadex::test {

class PrintQueueTest : public RegisterWindowTest<PrintQueueWindow> {
protected:
    // One "Cetak Kartu" as the queue report received it.
    struct Printed {
        QWidget* owner;
        StudentRecordCollection records;
    };
    std::vector<Printed> printed;

    // Students "S01" … with the given status; the numbers are returned in order.
    QStringList addNumbered(int count, const QString& status = QStringLiteral("0"), int first = 1)
    {
        QStringList numbers;
        Transaction t(db());
        for (int i = first; i < first + count; ++i) {
            const QString nis = QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0'));
            addStudent({nis, QStringLiteral("N") + nis, QStringLiteral("Siswa ") + nis}, status);
            numbers << nis;
        }
        t.commit();
        return numbers;
    }

    void openWindow()
    {
        window = std::make_unique<PrintQueueWindow>(
            [this](QWidget* owner, const StudentRecordCollection& records) { printed.push_back({owner, records}); });
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    ListView* candidates() const { return window->candidates(); }
    ListView* queue() const { return window->queue(); }
    QLineEdit* search() const { return control<QLineEdit>(printqueuewindow::Text1); }
    QLineEdit* maximum() const { return control<QLineEdit>(printqueuewindow::Text2); }
    QString candidateCounter() const { return control<QLabel>(printqueuewindow::Label6)->text(); }
    QString queueCounter() const { return control<QLabel>(printqueuewindow::Label8)->text(); }

    // A double-click on a row as the system delivers it.
    static void doubleClick(ListView* list, int row)
    {
        const QPoint at = list->rowRect(row).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    }
    // Makes a row current as a click on it does.
    static void clickRow(ListView* list, int row)
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(row).center());
    }

    // The numbers (column 0) of a list, top to bottom.
    static QStringList numbers(const ListView* list)
    {
        QStringList out;
        for (int r = 0; r < list->count(); ++r)
            out << list->text(r, 0);
        return out;
    }
    QString status(const QString& nis)
    {
        return db().scalar(QStringLiteral("SELECT status FROM tblanggota WHERE NIS = ?"), {nis}).toString();
    }
    QStringList statuses(const QStringList& numbers)
    {
        QStringList out;
        for (const QString& nis : numbers)
            out << status(nis);
        return out;
    }
    // Makes the shared connection refuse every change, as a database file
    // without write permission does.
    void makeReadOnly() { db().execute(QStringLiteral("PRAGMA query_only = ON")); }
};

} // namespace lumadex::test
