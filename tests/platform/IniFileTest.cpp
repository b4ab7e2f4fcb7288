#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

using namespace lumadex;

namespace {

class IniTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file() const { return dir.filePath(QStringLiteral("setting.ini")); }
    void put(const QByteArray& bytes)
    {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray contents() const
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(IniTest, NoFileGivesDefaultAsTextAndFirstWriteCreatesIt)
{
    EXPECT_EQ(readIniFile(file(), "Form12", "label0w", 480), QStringLiteral("480"));
    EXPECT_EQ(readIniFile(file(), "Form12", "x", 1.5), QStringLiteral("1.5"));
    EXPECT_EQ(readIniFile(file(), "Form12", "x", 8.25f), QStringLiteral("8.25"));
    EXPECT_EQ(readIniFile(file(), "Form12", "x", QStringLiteral("A4 HVS")), QStringLiteral("A4 HVS"));
    EXPECT_FALSE(QFile::exists(file()));
    EXPECT_TRUE(writeIniFile(file(), "Form12", "cmbkertas", QStringLiteral("A4 PVC")));
    EXPECT_EQ(contents(), QByteArray("[Form12]\ncmbkertas=A4 PVC\n"));
}

TEST_F(IniTest, SectionsAndKeysIgnoreCaseAndKeepFirstSpelling)
{
    writeIniFile(file(), "form12", "Label0W", 500);
    writeIniFile(file(), "Form12", "label0w", 600);
    writeIniFile(file(), "FORM12", "label0h", 200);
    EXPECT_EQ(readIniFile(file(), "Form12", "LABEL0W", 1), QStringLiteral("600"));
    EXPECT_EQ(contents(), QByteArray("[form12]\nLabel0W=600\nlabel0h=200\n"));
}

TEST_F(IniTest, EmptyValueIsAnEntryNotADeletion)
{
    writeIniFile(file(), "Form12", "textleft", QStringLiteral("1.2"));
    writeIniFile(file(), "Form12", "textleft", QString());
    EXPECT_EQ(readIniFile(file(), "Form12", "textleft", QStringLiteral("default")), QString());
    EXPECT_EQ(contents(), QByteArray("[Form12]\ntextleft=\n"));
}

TEST_F(IniTest, ReadsAreCutTo254Characters)
{
    writeIniFile(file(), "Form12", "long", QString(300, QLatin1Char('a')));
    EXPECT_EQ(readIniFile(file(), "Form12", "long", QString()).size(), 254);
}

TEST_F(IniTest, ReadsFilesWrittenOnWindows)
{
    put("; comment\r\n[Other]\r\nkey=wrong\r\n\r\n[Form12]\r\n  cmbkertas = A4 HVS  \r\n"
        "quoted=\"x y\"\r\nnama=Jum\xe9" "at\r\nkey=first\r\nkey=second\r\n[form12]\r\nlate=1\r\n");
    EXPECT_EQ(readIniFile(file(), "form12", "CMBKERTAS", QString()), QStringLiteral("A4 HVS"));
    EXPECT_EQ(readIniFile(file(), "Form12", "quoted", QString()), QStringLiteral("x y"));
    EXPECT_EQ(readIniFile(file(), "Form12", "nama", QString()), QString::fromUtf8("Jum\u00e9at"));
    EXPECT_EQ(readIniFile(file(), "Form12", "key", QString()), QStringLiteral("first"));
    // Only the first of two sections with one name is seen.
    EXPECT_EQ(readIniFile(file(), "Form12", "late", QStringLiteral("d")), QStringLiteral("d"));
    // A write keeps the other lines and the Windows line ends.
    writeIniFile(file(), "Form12", "cmbkertas", QStringLiteral("A4 PVC"));
    EXPECT_TRUE(contents().startsWith("; comment\r\n[Other]\r\nkey=wrong\r\n\r\n[Form12]\r\ncmbkertas=A4 PVC\r\n"));
    EXPECT_EQ(readIniFile(file(), "Other", "key", QString()), QStringLiteral("wrong"));
}

TEST_F(IniTest, NumbersReadWithPointOrComma)
{
    struct Case { const char* text; bool ok; double value; };
    const Case cases[] = {{"1.5", true, 1.5}, {"1,5", true, 1.5}, {" 2 ", true, 2}, {"", false, 0},
                          {"abc", false, 0}, {"-3", true, -3}};
    for (const Case& c : cases) {
        bool ok = false;
        const double d = iniNumber(QString::fromLatin1(c.text), &ok);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (c.ok)
            EXPECT_DOUBLE_EQ(d, c.value) << c.text;
    }
}

TEST_F(IniTest, SeveralKeysInOneWriteAsOneByOne)
{
    put("[Other]\r\nk=1\r\n[form12]\r\ncmbkertas=A4 HVS\r\n");
    const QList<QPair<QString, QVariant>> keys{{QStringLiteral("CMBKERTAS"), QStringLiteral("A4 PVC")},
                                               {QStringLiteral("label0w"), 570},
                                               {QStringLiteral("textleft"), QString()},
                                               {QStringLiteral("label0w"), 8.25f}};
    ASSERT_TRUE(writeIniKeys(file(), "Form12", keys));
    const QByteArray together = contents();
    put("[Other]\r\nk=1\r\n[form12]\r\ncmbkertas=A4 HVS\r\n");
    for (const auto& kv : keys)
        ASSERT_TRUE(writeIniFile(file(), "Form12", kv.first, kv.second));
    EXPECT_EQ(together, contents());
    EXPECT_EQ(together, QByteArray("[Other]\r\nk=1\r\n[form12]\r\ncmbkertas=A4 PVC\r\nlabel0w=8.25\r\n"
                                   "textleft=\r\n"));

    // A new section comes with its keys; no key at all leaves the text alone.
    QFile::remove(file());
    ASSERT_TRUE(writeIniKeys(file(), "Form12", {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}}));
    EXPECT_EQ(contents(), QByteArray("[Form12]\na=1\nb=2\n"));
    ASSERT_TRUE(writeIniKeys(file(), "Form12", {}));
    EXPECT_EQ(contents(), QByteArray("[Form12]\na=1\nb=2\n"));
}

TEST_F(IniTest, WriteToReadOnlyFolderFails)
{
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool ok = writeIniFile(file(), "Form12", "k", QStringLiteral("v"));
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (geteuid() != 0) // root writes anywhere
        EXPECT_FALSE(ok);
}

} // namespace
