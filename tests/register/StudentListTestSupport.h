#pragma once
// The student list window's test fixture: a register of four students in
// two filter groups, and the window opened over it with fake hooks that
// record what the window asked of the entry window, the photo files and the
// desktop.

#include "platform/ui/FormTable.h"
#include "register/StudentListWindow.h"
#include "tests/register/RegisterTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

namespace lumadex::test {

class StudentListTest : public RegisterDatabaseTest {
protected:
    std::vector<ListRow> edited;    // rows handed to the entry window
    QStringList photosDeleted;      // numbers whose photo files were deleted
    QStringList opened;             // files handed to the desktop
    bool desktopOpens = true;
    std::function<void()> whileEditing; // runs while the "entry window" is open
    std::unique_ptr<StudentListWindow> window;

    void addRegister()
    {
        addGroup(QStringLiteral("Sosial"));
        addGroup(QStringLiteral("IPA"));
        addGroup(QStringLiteral("IPA"));
        addStudent({"9", "0091", "Budi Santoso", "Bandung, 1 Mei 2010", "Islam", "L", "Jl. Kenanga", "X-1", "A",
                    "0812", "IPA"});
        addStudent({"10", "0010", "Siti Ma'ruf", "Garut, 2 Juni 2010", "Kristen", "P", "Jl. Mawar 5", "X-2", "12",
                    "0813", "IPA"});
        addStudent({"007", "0100", "Andi Wijaya", "Cimahi, 3 Juli 2009", "Hindu", "L", "Gang Melati", "XI", "3.5",
                    "007", "Sosial"});
        addStudent({"12/A", "0200", "Dewi Lestari", "Bogor, 4 Mei 2009", "Katolik", "P", "Jl. Utomo", "XII", "", "",
                    "Sosial"});
    }

    StudentListHooks hooks()
    {
        StudentListHooks h;
        h.editStudent = [this](QWidget*, const ListRow& row) {
            edited.push_back(row);
            if (whileEditing)
                whileEditing();
        };
        h.deletePhotos = [this](const QString& nis) { photosDeleted << nis; };
        h.openFile = [this](const QString& path) {
            opened << path;
            return desktopOpens;
        };
        return h;
    }

    void openWindow()
    {
        window = std::make_unique<StudentListWindow>(hooks());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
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
    ListView* list() const { return window->list(); }
    QLineEdit* keyword() const { return control<QLineEdit>(studentlistwindow::Text1); }
    QString count() const { return control<QLabel>(studentlistwindow::Label1)->text(); }
    void click(const char* button) { QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton); }

    // The texts of one list column, top to bottom (column 0: the numbers).
    QStringList listed(int column = 0) const
    {
        QStringList out;
        for (int r = 0; r < list()->count(); ++r)
            out << list()->text(r, column);
        return out;
    }
    QStringList messageTexts() const
    {
        QStringList out;
        for (const ShownMessage& m : prompts.messages)
            out << m.text;
        return out;
    }
};

} // namespace lumadex::test
