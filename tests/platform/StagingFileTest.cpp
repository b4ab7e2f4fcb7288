// The files the program writes whole on a file system without files
// without names (FAT on a stick): their staging file has a short name of its
// own, locked while it is written; what a killed writer left goes with the
// next write into that folder, and nothing else does.
#include "platform/StagingFile.h"
#include "platform/WholeFile.h"
#include "platform/XlsxWriter.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WriteFaults.h"
#include "tests/support/XlsxParts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <functional>

using namespace lumadex;
using namespace lumadex::test;

namespace {

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
}

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// A name of `bytes` bytes ending in `extension`: a long one the file system
// still takes (up to 255).
QString longName(int bytes, const QString& extension)
{
    return QString(bytes - extension.size(), QLatin1Char('k')) + extension;
}

// The two writes that go through a staging file: a PDF (Save PDF, a print
// into a file) and a workbook (Export). Each writes `path` whole, or says
// why not.
struct Writer {
    const char* what;
    QString extension;
    std::function<QString(const QString& path)> write;
    // Whether path holds what write() put there.
    std::function<bool(const QString& path)> written;
};

const QByteArray kPdf = QByteArray(3 << 20, 'p') + "end"; // past what WholeFileWriter holds

std::vector<Writer> writers(const std::function<void()>& whileWriting = {})
{
    return {
        {"a PDF", QStringLiteral(".pdf"),
         [whileWriting](const QString& path) {
             WholeFileWriter file;
             if (!file.begin(path))
                 return file.failureText();
             file.write(kPdf);
             if (whileWriting)
                 whileWriting();
             return file.commit() ? QString() : file.failureText();
         },
         [](const QString& path) { return contentOf(path) == kPdf; }},
        {"a workbook", QStringLiteral(".xlsx"),
         [whileWriting](const QString& path) {
             try {
                 XlsxWorkbook book(path);
                 book.addSheet().writeText(0, 0, QStringLiteral("ditulis"));
                 if (whileWriting)
                     whileWriting();
                 book.save();
             } catch (const XlsxError& e) {
                 return e.description();
             }
             return QString();
         },
         [](const QString& path) {
             return readFirstSheet(path).rowTexts(1) == QStringList{QStringLiteral("ditulis")};
         }},
    };
}

// Files in a folder the next write finds: what killed writers left (of the
// staging pattern, unlocked), one a running writer holds, and what is no
// leftover of ours.
const QStringList kLeftovers = {QStringLiteral(".lumadex-AbC123.part"), QStringLiteral(".lumadex-000000.part")};
const QString kHeld = QStringLiteral(".lumadex-Held01.part");
const QStringList kOthers = {
    QStringLiteral(".lumadex-abcde.part"),  QStringLiteral(".lumadex-abcdefg.part"),
    QStringLiteral("lumadex-abcdef.part"),  QStringLiteral(".lumadex-abcdef.part.pdf"),
    QStringLiteral(".lumadex-abc_ef.part"), QStringLiteral(".Lumadex-abcdef.part"),
    QStringLiteral(".backup-abcdef.part"),  QStringLiteral(".photo-abcdef.part"),
    QStringLiteral(".cards.pdf-abcdef"),    QStringLiteral("lumadex-abcdef.pdf"),
};
const QString kLink = QStringLiteral(".lumadex-LiNk01.part");
const QString kFolder = QStringLiteral(".lumadex-Fold01.part");

// Puts them into folder; the link points to a file outside it.
void putLeftovers(const QString& folder, const QString& outside)
{
    for (const QString& name : kLeftovers + kOthers)
        writeFile(QDir(folder).filePath(name), "left");
    writeFile(outside, "outside");
    ASSERT_TRUE(QFile::link(outside, QDir(folder).filePath(kLink)));
    ASSERT_TRUE(QDir(folder).mkdir(kFolder));
}

// What stays of them after a write of `written` into the folder.
QStringList whatStays(const QStringList& written)
{
    QStringList stays = kOthers + written;
    stays << kHeld << kLink << kFolder;
    stays.sort();
    return stays;
}

} // namespace

TEST(StagingFile, OnlyNamesOfItsOwnPatternAreTheProgramsStagingFiles)
{
    for (const QString& name : kLeftovers + QStringList{kHeld, QStringLiteral(".lumadex-ZZZZZZ.part")})
        EXPECT_TRUE(kStagingFilePattern.matches(name)) << name.toStdString();
    for (const QString& name : kOthers)
        EXPECT_FALSE(kStagingFilePattern.matches(name)) << name.toStdString();
    const QByteArray drawn = kStagingFilePattern.newName();
    EXPECT_TRUE(kStagingFilePattern.matches(QString::fromLatin1(drawn))) << drawn.constData();
    EXPECT_EQ(drawn.size(), 20); // whatever the length of the name it is to take
}

// The next write into a folder removes what killed writers left there, and
// nothing else: not the file a running writer holds locked, not a link of
// the pattern (nor the file it points to), not a folder, not a name of
// another pattern. A name of 250 bytes is written.
TEST(StagingFile, TheNextWriteRemovesWhatAKilledWriterLeftAndNothingElse)
{
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.what);
        QTemporaryDir dir, elsewhere;
        const QString outside = elsewhere.filePath(QStringLiteral("kept.part"));
        putLeftovers(dir.path(), outside);
        const LockedFile held(dir.filePath(kHeld));
        ASSERT_TRUE(held.held());

        const QString name = longName(250, w.extension);
        const QString path = dir.filePath(name);
        EXPECT_EQ(w.write(path).toStdString(), "");
        EXPECT_TRUE(w.written(path));
        EXPECT_EQ(entries(dir.path()).join(QLatin1Char(' ')).toStdString(), whatStays({name}).join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(contentOf(outside), QByteArray("outside"));
    }
}

// As the program runs on a FAT stick: the file is written under a staging
// name of the pattern (told to the parent as seen), a name of 250 bytes
// included, while a file the parent holds locked stays.
TEST(StagingFile, DISABLED_WritesWithoutNamelessFiles)
{
    std::optional<ProgramUnderFault> fault;
    const std::optional<FaultOrder> order = startUnderFault(fault);
    if (!order)
        GTEST_SKIP() << "run by StagingFile.WithoutNamelessFilesTheStagingFileIsShortLockedAndSweptNextTime";
    const QString folder = order->path;
    QStringList seen; // the staging files seen while each file was written
    const auto look = [&] {
        QStringList staging;
        for (const QString& name : entries(folder))
            if (kStagingFilePattern.matches(name) && name != kHeld)
                staging << name;
        seen << staging.join(QLatin1Char(' '));
    };
    QStringList told;
    for (const Writer& w : writers(look))
        told << w.write(QDir(folder).filePath(longName(250, w.extension)));
    passToParent(told + seen);
}

// As the program runs on a FAT stick, killed while it writes a PDF.
TEST(StagingFile, DISABLED_IsKilledWhileWriting)
{
    std::optional<ProgramUnderFault> fault;
    const std::optional<FaultOrder> order = startUnderFault(fault);
    if (!order)
        GTEST_SKIP() << "run by StagingFile.WithoutNamelessFilesTheStagingFileIsShortLockedAndSweptNextTime";
    WholeFileWriter file;
    ASSERT_TRUE(file.begin(QDir(order->path).filePath(QStringLiteral("cards.pdf"))));
    file.write(kPdf);
    std::raise(SIGKILL);
}

// On a file system without files without names the staging file has a
// short name of the pattern, so a name of 250 bytes is written; a writer
// killed leaves its staging file, which the next write into the folder
// removes, while one a running writer holds stays.
TEST(StagingFile, WithoutNamelessFilesTheStagingFileIsShortLockedAndSweptNextTime)
{
    QTemporaryDir program, dest;
    writeFile(dest.filePath(QStringLiteral("cards.pdf")), "an earlier PDF");
    const LockedFile held(dest.filePath(kHeld));
    ASSERT_TRUE(held.held());

    ChildRun run = runUnderFault(QStringLiteral("StagingFile.DISABLED_WritesWithoutNamelessFiles"),
                                 {WriteFault::NoNamelessFiles, program.path(), dest.path()});
    ASSERT_TRUE(run.ended) << run.output.toStdString();
    if (!run.skipped.isEmpty())
        GTEST_SKIP() << "not set up on this system: " << run.skipped.toStdString();
    ASSERT_EQ(run.texts.size(), 4) << run.output.toStdString();
    EXPECT_EQ(run.texts[0].toStdString(), "");
    EXPECT_EQ(run.texts[1].toStdString(), "");
    for (const QString& seen : run.texts.mid(2))
        EXPECT_TRUE(kStagingFilePattern.matches(seen)) << "seen while written: " << seen.toStdString();
    const QString pdf = longName(250, QStringLiteral(".pdf"));
    const QString xlsx = longName(250, QStringLiteral(".xlsx"));
    EXPECT_EQ(contentOf(dest.filePath(pdf)), kPdf);
    EXPECT_EQ(readFirstSheet(dest.filePath(xlsx)).rowTexts(1), QStringList{QStringLiteral("ditulis")});
    QStringList expected{QStringLiteral("cards.pdf"), kHeld, pdf, xlsx};
    expected.sort();
    EXPECT_EQ(entries(dest.path()).join(QLatin1Char(' ')).toStdString(), expected.join(QLatin1Char(' ')).toStdString());

    run = runUnderFault(QStringLiteral("StagingFile.DISABLED_IsKilledWhileWriting"),
                        {WriteFault::NoNamelessFiles, program.path(), dest.path()});
    EXPECT_FALSE(run.ended) << run.output.toStdString();
    QStringList left;
    for (const QString& name : entries(dest.path()))
        if (kStagingFilePattern.matches(name) && name != kHeld)
            left << name;
    ASSERT_EQ(left.size(), 1) << entries(dest.path()).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(contentOf(dest.filePath(QStringLiteral("cards.pdf"))), QByteArray("an earlier PDF"));

    // The next write of the same name into that folder.
    EXPECT_EQ(writers().front().write(dest.filePath(QStringLiteral("cards.pdf"))).toStdString(), "");
    EXPECT_EQ(entries(dest.path()).join(QLatin1Char(' ')).toStdString(), expected.join(QLatin1Char(' ')).toStdString());
    EXPECT_EQ(contentOf(dest.filePath(QStringLiteral("cards.pdf"))), kPdf);
}

// As the program runs on a FAT stick that refuses a name at the rename
// (fusefat and ':'): each write is told, and leaves nothing behind.
TEST(StagingFile, DISABLED_WritesWhereTheNameIsRefused)
{
    std::optional<ProgramUnderFault> fault;
    const std::optional<FaultOrder> order = startUnderFault(fault);
    if (!order)
        GTEST_SKIP() << "run by StagingFile.ANameRefusedAtItsRenameIsToldAsARefusedName";
    QStringList told;
    for (const Writer& w : writers()) {
        told << w.write(QDir(order->path).filePath(QStringLiteral("kartu:1") + w.extension));
        told << w.write(QDir(order->path).filePath(QStringLiteral("earlier") + w.extension));
    }
    passToParent(told);
}

// Save PDF, a print into a file and Export onto a stick that refuses the
// name the file is to take: the folder has just taken the staging file and
// holds nothing of that name, so the name is what is refused. Where a file
// of that name stands, its rights may be what refuses it: told as before.
TEST(StagingFile, ANameRefusedAtItsRenameIsToldAsARefusedName)
{
    QTemporaryDir program, dest;
    for (const char* earlier : {"earlier.pdf", "earlier.xlsx"})
        writeFile(dest.filePath(QString::fromLatin1(earlier)), "an earlier file");
    const ChildRun run =
        runUnderFault(QStringLiteral("StagingFile.DISABLED_WritesWhereTheNameIsRefused"),
                      {WriteFault::NoNamelessFiles | WriteFault::NoHardLinks | WriteFault::RenamesRefused,
                       program.path(), dest.path()});
    ASSERT_TRUE(run.ended) << run.output.toStdString();
    if (!run.skipped.isEmpty())
        GTEST_SKIP() << "not set up on this system: " << run.skipped.toStdString();
    ASSERT_EQ(run.texts.size(), 4) << run.output.toStdString();
    const auto told = [&](const char* name, const char* reason) {
        return QStringLiteral("%1 tidak dapat ditulis: %2")
            .arg(QDir::toNativeSeparators(dest.filePath(QString::fromLatin1(name))), QString::fromLatin1(reason))
            .toStdString();
    };
    EXPECT_EQ(run.texts[0].toStdString(), told("kartu:1.pdf", "nama file tidak diterima oleh disk tujuan"));
    EXPECT_EQ(run.texts[1].toStdString(), told("earlier.pdf", "folder tujuan tidak boleh ditulis"));
    EXPECT_EQ(run.texts[2].toStdString(), told("kartu:1.xlsx", "nama file tidak diterima oleh disk tujuan"));
    EXPECT_EQ(run.texts[3].toStdString(), told("earlier.xlsx", "folder tujuan tidak boleh ditulis"));
    EXPECT_EQ(entries(dest.path()).join(QLatin1Char(' ')).toStdString(), "earlier.pdf earlier.xlsx");
    EXPECT_EQ(contentOf(dest.filePath(QStringLiteral("earlier.pdf"))), QByteArray("an earlier file"));
}
