/*
 * Tests the camera list file, kept as Settings.txt in the program folder. It checks the file's
 * exact bytes: the selected index, then each name in double quotes, every line ending in CRLF. It
 * also checks reading back, how reading treats content off that format, how add() moves the
 * selection, and a write that fails.
 */
#include "register/camera/CameraList.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace lumadex;
using namespace lumadex::test;

namespace {

// An unreadable file yields empty bytes rather than failing the test here.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(CameraList, FileBesideTheSettingsHoldsSelectionThenQuotedNamesWithCrLf)
{
    TempProgramFolder folder;
    EXPECT_EQ(cameraListPath(), folder.file(QStringLiteral("Settings.txt")));

    CameraList list;
    // add() returns the new name's index and selects it, so the second add leaves selected at 1.
    EXPECT_EQ(list.add(QStringLiteral("USB Camera")), 0);
    EXPECT_EQ(list.add(QStringLiteral("Kamera Kantor 2")), 1);
    ASSERT_TRUE(writeCameraList(cameraListPath(), list));
    EXPECT_EQ(contents(cameraListPath()), QByteArray("1\r\n\"USB Camera\"\r\n\"Kamera Kantor 2\"\r\n"));

    bool exists = false;
    const CameraList back = readCameraList(cameraListPath(), &exists);
    EXPECT_TRUE(exists);
    EXPECT_EQ(back.names, list.names);
    EXPECT_EQ(back.selected, 1);

    // No selection is written as "-1" on the first line.
    list.selected = -1;
    ASSERT_TRUE(writeCameraList(cameraListPath(), list));
    EXPECT_TRUE(contents(cameraListPath()).startsWith("-1\r\n\"USB Camera\""));

    readCameraList(folder.file(QStringLiteral("missing.txt")), &exists);
    EXPECT_FALSE(exists);
}

TEST(CameraList, AFileOffTheFormatIsReadAsFarAsItIsSound)
{
    TempProgramFolder folder;
    struct Case {
        const char* text;
        int selected;
        QStringList names;
    };
    // Names are read until the first line that is not a non-empty quoted name without inner
    // quotes. A selection outside the names kept becomes -1, so "2" with only "A" kept gives -1,
    // while "0" keeps 0. Surrounding spaces and LF-only line ends are accepted.
    const Case cases[] = {
        {"", -1, {}},
        {"0\r\n", -1, {}}, // selects a camera that is not listed
        {"x\r\n\"A\"\r\n\"B\"\r\n", -1, {QStringLiteral("A"), QStringLiteral("B")}}, // first line no whole number
        {"1.5\r\n\"A\"\r\n\"B\"\r\n", -1, {QStringLiteral("A"), QStringLiteral("B")}},
        {" 1 \n\"A\"\n\"B\"", 1, {QStringLiteral("A"), QStringLiteral("B")}},  // LF only, no end of last line
        {"0\r\n\"A\"\r\n\"Cam \"HD\"\"\r\n\"C\"\r\n", 0, {QStringLiteral("A")}}, // a name with a quote ends the names
        {"2\r\n\"A\"\r\nB\r\n\"C\"\r\n", -1, {QStringLiteral("A")}},               // an unquoted line too
        {"1\r\n\"A\"\r\n\r\n\"C\"\r\n", -1, {QStringLiteral("A")}},                // and an empty line
        {"-1\r\n\"A\"\r\n\"\"\r\n", -1, {QStringLiteral("A")}},                    // an empty name
    };
    for (const Case& c : cases) {
        folder.write(QStringLiteral("Settings.txt"), c.text);
        const CameraList list = readCameraList(cameraListPath());
        EXPECT_EQ(list.selected, c.selected) << c.text;
        EXPECT_EQ(list.names, c.names) << c.text;
    }
}

TEST(CameraList, AddingAppendsEvenWithNoneSelectedAndNamesCompareExactly)
{
    CameraList list;
    list.names = {QStringLiteral("A"), QStringLiteral("B")};
    list.selected = -1; // the selected camera failed
    // Even with none selected the name is appended, at index 2, and becomes the selection.
    EXPECT_EQ(list.add(QStringLiteral("C")), 2);
    EXPECT_EQ(list.names, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(list.selectedName(), QStringLiteral("C"));
    EXPECT_TRUE(list.contains(QStringLiteral("B")));
    // contains() is case-sensitive.
    EXPECT_FALSE(list.contains(QStringLiteral("b")));
}

TEST(CameraList, AFileThatCannotBeWrittenIsReportedAndLeftAlone)
{
    TempProgramFolder folder;
    QDir().mkpath(cameraListPath()); // a folder stands where the file should be
    CameraList list;
    list.add(QStringLiteral("A"));
    EXPECT_FALSE(writeCameraList(cameraListPath(), list));
    // The failed write leaves the folder in place.
    EXPECT_TRUE(QFileInfo(cameraListPath()).isDir());
}
