/*
 * Checks ten of StudentRecord's text properties through one table of getter and setter member
 * pointers. A new record has them all empty, each setter stores exactly its own text, setting
 * again replaces only that property, and a copy changes apart from its original.
 */
#include "shell/StudentRecord.h"

#include <gtest/gtest.h>

using namespace lumadex;

namespace {

// Pairs a name, used in failure messages, with the member pointers, so one loop can call
// (m.*p.get)() or (m.*p.set)(text) for every property.
struct Property {
    const char* name;
    QString (StudentRecord::*get)() const;
    void (StudentRecord::*set)(const QString&);
};

const Property kProperties[] = {
    {"nis", &StudentRecord::nis, &StudentRecord::setNis},
    {"nisn", &StudentRecord::nisn, &StudentRecord::setNisn},
    {"nama", &StudentRecord::nama, &StudentRecord::setNama},
    {"ttl", &StudentRecord::ttl, &StudentRecord::setTtl},
    {"agama", &StudentRecord::agama, &StudentRecord::setAgama},
    {"kelamin", &StudentRecord::kelamin, &StudentRecord::setKelamin},
    {"alamat", &StudentRecord::alamat, &StudentRecord::setAlamat},
    {"kelas", &StudentRecord::kelas, &StudentRecord::setKelas},
    {"data8", &StudentRecord::data8, &StudentRecord::setData8},
    {"data9", &StudentRecord::data9, &StudentRecord::setData9},
};

TEST(StudentRecordTest, NewRecordIsEmpty)
{
    const StudentRecord m;
    for (const Property& p : kProperties) {
        EXPECT_TRUE((m.*p.get)().isEmpty()) << p.name;
    }
}

TEST(StudentRecordTest, EachPropertyKeepsItsOwnTextExactly)
{
    StudentRecord m;
    int i = 0;
    // Each property gets its own text with spaces at both ends, a slash, quotes, a newline and its
    // index. For example nis (i = 0) gets " nis/'x'\n0 " and data9 (i = 9) gets " data9/'x'\n9 ",
    // so two properties sharing storage would show.
    for (const Property& p : kProperties)
        (m.*p.set)(QStringLiteral(" %1/'x'\n%2 ").arg(QLatin1String(p.name)).arg(i++));
    i = 0;
    for (const Property& p : kProperties)
        EXPECT_EQ((m.*p.get)(), QStringLiteral(" %1/'x'\n%2 ").arg(QLatin1String(p.name)).arg(i++)) << p.name;

    // Setting again keeps the last text and leaves the others alone.
    m.setNama(QString());
    // A 5000-character text checks that nothing is cut short.
    m.setKelas(QString(5000, QLatin1Char('k')));
    EXPECT_EQ(m.nama(), QString());
    EXPECT_EQ(m.kelas().size(), 5000);
    EXPECT_EQ(m.nis(), QStringLiteral(" nis/'x'\n0 "));
    EXPECT_EQ(m.data9(), QStringLiteral(" data9/'x'\n9 "));

    // A copy is independent of its original.
    StudentRecord copy = m;
    copy.setNis(QStringLiteral("other"));
    EXPECT_EQ(m.nis(), QStringLiteral(" nis/'x'\n0 "));
}

} // namespace
