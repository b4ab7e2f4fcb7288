#include "shell/StudentRecord.h"

#include <gtest/gtest.h>

using namespace lumadex;

namespace {

struct Property {
    const char* name;
    QString (mahasiswa::*get)() const;
    void (mahasiswa::*set)(const QString&);
};

const Property kProperties[] = {
    {"nis", &mahasiswa::nis, &mahasiswa::setNis},
    {"nisn", &mahasiswa::nisn, &mahasiswa::setNisn},
    {"nama", &mahasiswa::nama, &mahasiswa::setNama},
    {"ttl", &mahasiswa::ttl, &mahasiswa::setTtl},
    {"agama", &mahasiswa::agama, &mahasiswa::setAgama},
    {"kelamin", &mahasiswa::kelamin, &mahasiswa::setKelamin},
    {"alamat", &mahasiswa::alamat, &mahasiswa::setAlamat},
    {"kelas", &mahasiswa::kelas, &mahasiswa::setKelas},
    {"data8", &mahasiswa::data8, &mahasiswa::setData8},
    {"data9", &mahasiswa::data9, &mahasiswa::setData9},
};

TEST(MahasiswaTest, NewRecordIsEmpty)
{
    const mahasiswa m;
    for (const Property& p : kProperties) {
        EXPECT_TRUE((m.*p.get)().isEmpty()) << p.name;
    }
}

TEST(MahasiswaTest, EachPropertyKeepsItsOwnTextExactly)
{
    mahasiswa m;
    int i = 0;
    for (const Property& p : kProperties)
        (m.*p.set)(QStringLiteral(" %1/'x'\n%2 ").arg(QLatin1String(p.name)).arg(i++));
    i = 0;
    for (const Property& p : kProperties)
        EXPECT_EQ((m.*p.get)(), QStringLiteral(" %1/'x'\n%2 ").arg(QLatin1String(p.name)).arg(i++)) << p.name;

    // Setting again keeps the last text and leaves the others alone.
    m.setNama(QString());
    m.setKelas(QString(5000, QLatin1Char('k')));
    EXPECT_EQ(m.nama(), QString());
    EXPECT_EQ(m.kelas().size(), 5000);
    EXPECT_EQ(m.nis(), QStringLiteral(" nis/'x'\n0 "));
    EXPECT_EQ(m.data9(), QStringLiteral(" data9/'x'\n9 "));

    // A copy is independent of its original.
    mahasiswa copy = m;
    copy.setNis(QStringLiteral("other"));
    EXPECT_EQ(m.nis(), QStringLiteral(" nis/'x'\n0 "));
}

} // namespace
