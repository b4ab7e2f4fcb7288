#pragma once
// The student list window's test fixture: a register of four students in
// two filter groups, and the window opened over it with fake hooks that
// record what the window asked of the entry window, the photo files and the
// desktop.

#include "platform/ui/FormTable.h"
#include "register/StudentListWindow.h"
#include "tests/register/RegisterTestSupport.h"
#include "tests/support/FakeFileOpener.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

namespace lumadex::test {

class StudentListTest : public RegisterWindowTest<StudentListWindow> {
protected:
    std::vector<ListRow> edited;    // rows handed to the entry window
    QStringList photosDeleted;      // numbers whose photo files were deleted
    QStringList opened;             // files handed to the desktop
    bool desktopOpens = true;
    FakeFileOpener desktop{[this](const QString& path) {
        opened << path;
        return desktopOpens;
    }};
    std::function<void()> whileEditing; // runs while the "entry window" is open

    void addRegister()
    {
        addGroup(QStringLiteral("Sosial"));
        addGroup(QStringLiteral("IPA"));
        addGroup(QStringLiteral("IPA"));
        addStudent({QStringLiteral("9"), QStringLiteral("0091"), QStringLiteral("Budi Santoso"),
                    QStringLiteral("Bandung, 1 Mei 2010"), QStringLiteral("Islam"), QStringLiteral("L"),
                    QStringLiteral("Jl. Kenanga"), QStringLiteral("X-1"), QStringLiteral("A"), QStringLiteral("0812"),
                    QStringLiteral("IPA")});
        addStudent({QStringLiteral("10"), QStringLiteral("0010"), QStringLiteral("Siti Ma'ruf"),
                    QStringLiteral("Garut, 2 Juni 2010"), QStringLiteral("Kristen"), QStringLiteral("P"),
                    QStringLiteral("Jl. Mawar 5"), QStringLiteral("X-2"), QStringLiteral("12"), QStringLiteral("0813"),
                    QStringLiteral("IPA")});
        addStudent({QStringLiteral("007"), QStringLiteral("0100"), QStringLiteral("Andi Wijaya"),
                    QStringLiteral("Cimahi, 3 Juli 2009"), QStringLiteral("Hindu"), QStringLiteral("L"),
                    QStringLiteral("Gang Melati"), QStringLiteral("XI"), QStringLiteral("3.5"), QStringLiteral("007"),
                    QStringLiteral("Sosial")});
        addStudent({QStringLiteral("12/A"), QStringLiteral("0200"), QStringLiteral("Dewi Lestari"),
                    QStringLiteral("Bogor, 4 Mei 2009"), QStringLiteral("Katolik"), QStringLiteral("P"),
                    QStringLiteral("Jl. Utomo"), QStringLiteral("XII"), QStringLiteral(""), QStringLiteral(""),
                    QStringLiteral("Sosial")});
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
        h.opener = &desktop;
        return h;
    }

    void openWindow()
    {
        window = std::make_unique<StudentListWindow>(hooks());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    ListView* list() const { return window->list(); }
    QLineEdit* keyword() const { return control<QLineEdit>(studentlistwindow::Text1); }
    QString count() const { return control<QLabel>(studentlistwindow::Label1)->text(); }

    // The texts of one list column, top to bottom (column 0: the numbers).
    QStringList listed(int column = 0) const
    {
        QStringList out;
        for (int r = 0; r < list()->count(); ++r)
            out << list()->text(r, column);
        return out;
    }
};

} // namespace lumadex::test
