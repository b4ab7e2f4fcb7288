/*
 * Tests readIniFile, writeIniFile, writeIniKeys and iniNumber on a setting.ini file in a fresh
 * temporary folder for each test. Reads match section and key names regardless of case, take the
 * first matching section and key, trim spaces and quotes, and return text; when nothing matches,
 * the default comes back formatted as text. Writes edit the file in place. They keep the other
 * lines, the line ends, the first spelling of each name and the file's own byte encoding, and they
 * fall back to UTF-8 for a single line when the Windows code page lacks a character. The fixture
 * writes and reads raw bytes, so each test can compare the exact file contents.
 */
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

using namespace lumadex;

namespace {

// Each test gets its own QTemporaryDir, so no ini file carries over from one test to the next.
class IniTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file() const { return dir.filePath(QStringLiteral("setting.ini")); }
    // Writes the bytes exactly as given, with no text conversion, so tests can plant Windows line
    // ends, byte order marks and stray bytes. A failed ASSERT returns only from this helper.
    void put(const QByteArray& bytes)
    {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Gives an empty array when the file cannot be opened, so a missing file and an empty one
    // compare the same.
    QByteArray contents() const
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// Defaults come back as text: 480 as "480", 1.5 as "1.5", 8.25f as "8.25". Reading never creates
// the file. The first write creates it with a section header and "\n" line ends.
TEST_F(IniTest, NoFileGivesDefaultAsTextAndFirstWriteCreatesIt)
{
    EXPECT_EQ(readIniFile(file(), QStringLiteral("Form12"), QStringLiteral("label0w"), 480), QStringLiteral("480"));
    EXPECT_EQ(readIniFile(file(), QStringLiteral("Form12"), QStringLiteral("x"), 1.5), QStringLiteral("1.5"));
    EXPECT_EQ(readIniFile(file(), QStringLiteral("Form12"), QStringLiteral("x"), 8.25f), QStringLiteral("8.25"));
    EXPECT_EQ(readIniFile(file(), QStringLiteral("Form12"), QStringLiteral("x"), QStringLiteral("A4 HVS")),
              QStringLiteral("A4 HVS"));
    EXPECT_FALSE(QFile::exists(file()));
    EXPECT_TRUE(writeIniFile(file(), QStringLiteral("Form12"), QStringLiteral("cmbkertas"), QStringLiteral("A4 PVC")));
    EXPECT_EQ(contents(), QByteArray("[Form12]\ncmbkertas=A4 PVC\n"));
}

// The section stays spelled "form12" and the key "Label0W", as first written. Later writes in
// other spellings update that same line, and the new key label0h is added to the existing section.
TEST_F(IniTest, SectionsAndKeysIgnoreCaseAndKeepFirstSpelling)
{
    writeIniFile(file(), QStringLiteral("form12"), QStringLiteral("Label0W"), 500);
    writeIniFile(file(), QStringLiteral("Form12"), QStringLiteral("label0w"), 600);
    writeIniFile(file(), QStringLiteral("FORM12"), QStringLiteral("label0h"), 200);
    EXPECT_EQ(readIniFile(file(), QStringLiteral("Form12"), QStringLiteral("LABEL0W"), 1), QStringLiteral("600"));
    EXPECT_EQ(contents(), QByteArray("[form12]\nLabel0W=600\nlabel0h=200\n"));
}

// Writing an empty value leaves "textleft=" in the file, and reading it returns the empty string,
// not the default.
TEST_F(IniTest, EmptyValueIsAnEntryNotADeletion)
{
    writeIniFile(file(), QStringLiteral("Form12"), QStringLiteral("textleft"), QStringLiteral("1.2"));
    writeIniFile(file(), QStringLiteral("Form12"), QStringLiteral("textleft"), QString());
    EXPECT_EQ(readIniFile(file(), QStringLiteral("Form12"), QStringLiteral("textleft"), QStringLiteral("default")),
              QString());
    EXPECT_EQ(contents(), QByteArray("[Form12]\ntextleft=\n"));
}

// A 300-character value reads back as its first 254 characters.
TEST_F(IniTest, ReadsAreCutTo254Characters)
{
    writeIniFile(file(), QStringLiteral("Form12"), QStringLiteral("long"), QString(300, QLatin1Char('a')));
    EXPECT_EQ(readIniFile(file(), QStringLiteral("Form12"), QStringLiteral("long"), QString()).size(), 254);
}

// The file has CRLF line ends, a comment, spaces around the key and the value, a quoted value and
// a single byte \xe9 that reads as é. It also has a key=wrong in [Other] that must not answer for
// Form12. Of the two key lines in Form12, "first" is read.
TEST_F(IniTest, ReadsFilesWrittenOnWindows)
{
    put("; comment\r\n[Other]\r\nkey=wrong\r\n\r\n[Form12]\r\n  cmbkertas = A4 HVS  \r\n"
        "quoted=\"x y\"\r\nnama=Jum\xe9" "at\r\nkey=first\r\nkey=second\r\n[form12]\r\nlate=1\r\n");
    EXPECT_EQ(readIniFile(file(), QStringLiteral("form12"), QStringLiteral("CMBKERTAS"), QString()),
              QStringLiteral("A4 HVS"));
    EXPECT_EQ(readIniFile(file(), QStringLiteral("Form12"), QStringLiteral("quoted"), QString()),
              QStringLiteral("x y"));
    EXPECT_EQ(readIniFile(file(), QStringLiteral("Form12"), QStringLiteral("nama"), QString()),
              QString::fromUtf8("Jum\u00e9at"));
    EXPECT_EQ(readIniFile(file(), QStringLiteral("Form12"), QStringLiteral("key"), QString()), QStringLiteral("first"));
    // Only the first of two sections with one name is seen.
    EXPECT_EQ(readIniFile(file(), QStringLiteral("Form12"), QStringLiteral("late"), QStringLiteral("d")),
              QStringLiteral("d"));
    // A write keeps the other lines and the Windows line ends.
    writeIniFile(file(), QStringLiteral("Form12"), QStringLiteral("cmbkertas"), QStringLiteral("A4 PVC"));
    // The rewritten line loses its surrounding spaces and keeps CRLF, and every line before it
    // stays byte for byte.
    EXPECT_TRUE(contents().startsWith("; comment\r\n[Other]\r\nkey=wrong\r\n\r\n[Form12]\r\ncmbkertas=A4 PVC\r\n"));
    EXPECT_EQ(readIniFile(file(), QStringLiteral("Other"), QStringLiteral("key"), QString()), QStringLiteral("wrong"));
}

// The file is in a Windows code page. Reading decodes it in that code page, and writes keep it in
// that encoding.
TEST_F(IniTest, WindowsCodePageFileKeepsItsBytesAndItsEncoding)
{
    const QByteArray before("; \x93Kartu\x94 \x80\r\n[Form12]\r\nnama=N\xfa" "cleo\r\ncmbkertas=A4 HVS\r\n"
                            "textleft=1\r\n");
    put(before);
    EXPECT_EQ(readIniFile(file(), QStringLiteral("Form12"), QStringLiteral("nama"), QString()),
              QString::fromUtf8("N\u00facleo"));
    // A second file checks that the bytes 0x80 to 0x9F are read as the code page's characters.
    put("[Form12]\r\nq=\x93x\x94 \x80 \x8a\x9f \x81\r\n");
    EXPECT_EQ(readIniFile(file(), QStringLiteral("Form12"), QStringLiteral("q"), QString()),
              QString::fromUtf8("\u201cx\u201d \u20ac \u0160\u0178 \u0081"))
        << "0x80..0x9F are the code page's characters";

    put(before);
    // Changing one value alters only those bytes. The comment line with its code page bytes is
    // left as it was.
    ASSERT_TRUE(writeIniFile(file(), QStringLiteral("Form12"), QStringLiteral("cmbkertas"), QStringLiteral("A4 PVC")));
    EXPECT_EQ(contents(), QByteArray(before).replace("A4 HVS", "A4 PVC"));
    // New values are written in the file's own code page.
    ASSERT_TRUE(writeIniFile(file(), QStringLiteral("Form12"), QStringLiteral("nama"),
                             QString::fromUtf8("N\u00facleo \u20ac")));
    ASSERT_TRUE(
        writeIniFile(file(), QStringLiteral("Form12"), QStringLiteral("label"), QString::fromUtf8("Caf\u00e9")));
    // The € in nama is stored as a single code page byte, and the new key label is appended after
    // the section's last line with CRLF, matching the file.
    EXPECT_EQ(contents(), QByteArray("; \x93Kartu\x94 \x80\r\n[Form12]\r\nnama=N\xfa" "cleo \x80\r\n"
                                     "cmbkertas=A4 PVC\r\ntextleft=1\r\nlabel=Caf\xe9\r\n"));
    EXPECT_EQ(readIniFile(file(), QStringLiteral("Form12"), QStringLiteral("nama"), QString()),
              QString::fromUtf8("N\u00facleo \u20ac"));
    // A character the code page lacks goes into its line in UTF-8 rather
    // than be lost; the other lines stay as they are.
    const QByteArray kept = contents();
    // This character is missing from the code page, so only the label line is written in UTF-8.
    // nama still reads in the code page afterwards, which shows decoding works line by line.
    ASSERT_TRUE(writeIniFile(file(), QStringLiteral("Form12"), QStringLiteral("label"), QString::fromUtf8("\u738b")));
    EXPECT_EQ(contents(), QByteArray(kept).replace("label=Caf\xe9", "label=\xe7\x8e\x8b"));
    EXPECT_EQ(readIniFile(file(), QStringLiteral("Form12"), QStringLiteral("label"), QString()),
              QString::fromUtf8("\u738b"));
    EXPECT_EQ(readIniFile(file(), QStringLiteral("Form12"), QStringLiteral("nama"), QString()),
              QString::fromUtf8("N\u00facleo \u20ac"));
}

// The file is mostly UTF-8 with a byte order mark, but its comment holds a lone \xe9, so the file
// as a whole is not valid UTF-8. Each line is still read in its own encoding.
TEST_F(IniTest, StrayByteInAUtf8FileChangesNoOtherLine)
{
    // A UTF-8 file (with its byte order mark), one stray byte, mixed line
    // ends and no line end after the last line.
    const QByteArray before("\xEF\xBB\xBF; catatan caf\xe9\n[Form12]\nnama=N\xc3\xba" "cleo\r\n"
                            "cmbkertas=A4 HVS\n  spaced  =  x  \n\n[Other]\nk=\xe2\x82\xac");
    put(before);
    EXPECT_EQ(readIniFile(file(), QStringLiteral("Form12"), QStringLiteral("nama"), QString()),
              QString::fromUtf8("N\u00facleo"))
        << "the UTF-8 lines read as UTF-8";
    EXPECT_EQ(readIniFile(file(), QStringLiteral("Other"), QStringLiteral("k"), QString()),
              QString::fromUtf8("\u20ac"));

    // The write changes only the "A4 HVS" bytes. The byte order mark, the mix of LF and CRLF, the
    // spaced line and the stray byte all survive.
    ASSERT_TRUE(writeIniFile(file(), QStringLiteral("Form12"), QStringLiteral("cmbkertas"), QStringLiteral("A4 PVC")));
    const QByteArray written = QByteArray(before).replace("A4 HVS", "A4 PVC");
    EXPECT_EQ(contents(), written);
    // A new key of the last section gives the last line its line end; the
    // file is not UTF-8 as a whole, so the value takes the Windows code page.
    ASSERT_TRUE(writeIniFile(file(), QStringLiteral("Other"), QStringLiteral("baru"), QString::fromUtf8("\u00e9")));
    // The last line had no line end, so "\n" is added before the new line. The é becomes the
    // single code page byte \xe9.
    EXPECT_EQ(contents(), written + "\nbaru=\xe9\n");
    EXPECT_EQ(readIniFile(file(), QStringLiteral("Other"), QStringLiteral("baru"), QString()),
              QString::fromUtf8("\u00e9"));
    EXPECT_EQ(readIniFile(file(), QStringLiteral("Form12"), QStringLiteral("nama"), QString()),
              QString::fromUtf8("N\u00facleo"));
}

// A file that is valid UTF-8 takes new values as UTF-8, so é becomes c3 a9. A file that does not
// exist yet also gets UTF-8, with no byte order mark and with "\n" line ends.
TEST_F(IniTest, Utf8FileTakesUtf8Values)
{
    put("\xEF\xBB\xBF[Form12]\nnama=N\xc3\xba" "cleo\n");
    ASSERT_TRUE(
        writeIniFile(file(), QStringLiteral("Form12"), QStringLiteral("label"), QString::fromUtf8("Caf\u00e9")));
    EXPECT_EQ(contents(), QByteArray("\xEF\xBB\xBF[Form12]\nnama=N\xc3\xba" "cleo\nlabel=Caf\xc3\xa9\n"));
    QFile::remove(file());
    ASSERT_TRUE(
        writeIniFile(file(), QStringLiteral("Form12"), QStringLiteral("label"), QString::fromUtf8("Caf\u00e9")));
    EXPECT_EQ(contents(), QByteArray("[Form12]\nlabel=Caf\xc3\xa9\n"));
}

// iniNumber takes either a point or a comma as the decimal mark and ignores surrounding spaces. It
// reports failure through ok for empty or non-numeric text, and the value is checked only when ok
// is true.
TEST_F(IniTest, NumbersReadWithPointOrComma)
{
    struct Case { const char* text; bool ok; double value; };
    const Case cases[] = {{"1.5", true, 1.5}, {"1,5", true, 1.5}, {" 2 ", true, 2}, {"", false, 0},
                          {"abc", false, 0}, {"-3", true, -3}};
    for (const Case& c : cases) {
        bool ok = false;
        const double d = iniNumber(QString::fromLatin1(c.text), &ok);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(d, c.value) << c.text;
        }
    }
}

// Writing several keys in one call must give the same bytes as writing them one by one. CMBKERTAS
// updates cmbkertas in [form12] and keeps its spelling. label0w is written twice, so 570 is
// replaced by 8.25. textleft is added as an empty entry, and all lines keep the file's CRLF.
TEST_F(IniTest, SeveralKeysInOneWriteAsOneByOne)
{
    put("[Other]\r\nk=1\r\n[form12]\r\ncmbkertas=A4 HVS\r\n");
    const QList<QPair<QString, QVariant>> keys{{QStringLiteral("CMBKERTAS"), QStringLiteral("A4 PVC")},
                                               {QStringLiteral("label0w"), 570},
                                               {QStringLiteral("textleft"), QString()},
                                               {QStringLiteral("label0w"), 8.25f}};
    ASSERT_TRUE(writeIniKeys(file(), QStringLiteral("Form12"), keys));
    const QByteArray together = contents();
    put("[Other]\r\nk=1\r\n[form12]\r\ncmbkertas=A4 HVS\r\n");
    for (const auto& kv : keys)
        ASSERT_TRUE(writeIniFile(file(), QStringLiteral("Form12"), kv.first, kv.second));
    EXPECT_EQ(together, contents());
    EXPECT_EQ(together, QByteArray("[Other]\r\nk=1\r\n[form12]\r\ncmbkertas=A4 PVC\r\nlabel0w=8.25\r\n"
                                   "textleft=\r\n"));

    // A new section comes with its keys; no key at all leaves the text alone.
    QFile::remove(file());
    // In a new file the section is created with its keys in the order given. An empty key list
    // still succeeds and leaves the file unchanged.
    ASSERT_TRUE(writeIniKeys(file(), QStringLiteral("Form12"), {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}}));
    EXPECT_EQ(contents(), QByteArray("[Form12]\na=1\nb=2\n"));
    ASSERT_TRUE(writeIniKeys(file(), QStringLiteral("Form12"), {}));
    EXPECT_EQ(contents(), QByteArray("[Form12]\na=1\nb=2\n"));
}

TEST_F(IniTest, WriteToReadOnlyFolderFails)
{
    // With the folder set to read and search only, setting.ini cannot be created. The rights are
    // restored straight after the write, so the temporary folder can still be removed.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool ok = writeIniFile(file(), QStringLiteral("Form12"), QStringLiteral("k"), QStringLiteral("v"));
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Root ignores permission bits, so the failure is expected only when running as another user.
    if (geteuid() != 0) { // root writes anywhere
        EXPECT_FALSE(ok);
    }
}

} // namespace
