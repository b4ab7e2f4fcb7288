// bench_layout: times the card layout load from its stores (a seeded
// database, a settings file with every card key, the default card pictures).
// The load runs at start-up, so one load must stay well under 50 ms.

#include "layout/CardLayout.h"
#include "layout/LabelNumbering.h"
#include "layout/LayoutLoader.h"
#include "layout/LayoutSchema.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "platform/FileSizeSignal.h"
#include "platform/IniFile.h"
#include "tools/DefaultPictures.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <memory>

namespace {

// Shared by prepareStores and both benchmarks; it stays open through every run and is closed in
// main only after the benchmarks finish.
std::unique_ptr<lumadex::Connection> g_db;

// Must run before the benchmarks: the path helpers then point into this folder, and the loads read
// from g_db and the settings written here.
void prepareStores(const QString& folder)
{
    using namespace lumadex;
    setProgramFolder(folder);
    QDir().mkpath(folder + QStringLiteral("/database"));
    writeDefaultPictures(imagesFolder());
    g_db = Connection::create(databasePath(), QStringLiteral("bench"));
    createLayoutTables(*g_db);
    seedLayoutTables(*g_db);
    // No WHERE clause, so every row of templete gets the same two field names that the barcode
    // values below use.
    g_db->execute(QStringLiteral("UPDATE templete SET Label5 = ?, Label7 = ?"), {QStringLiteral("NIS"), QStringLiteral("Nama")});
    // Every card key present, as after a save in the designer.
    const QString s = QString::fromLatin1(kCardSection);
    writeIni(s, QString::fromLatin1(key::PaperType), QStringLiteral("A4 PVC"));
    writeIni(s, QString::fromLatin1(key::Barcode1Type), QStringLiteral("Code 128"));
    writeIni(s, QString::fromLatin1(key::Barcode2Type), QStringLiteral("QR Code"));
    writeIni(s, QString::fromLatin1(key::MarginLeft), QStringLiteral("1.7"));
    writeIni(s, QString::fromLatin1(key::MarginRight), QStringLiteral("0"));
    writeIni(s, QString::fromLatin1(key::Barcode1Value), QStringLiteral("NIS"));
    writeIni(s, QString::fromLatin1(key::Barcode2Value), QStringLiteral("Nama"));
    // Both shown flags are 1, so the load finds these pictures switched on.
    for (const char* k : {key::Logo2Shown, key::StampShown})
        writeIni(s, QString::fromLatin1(k), 1);
    // Every size and position key gets 600; the logo and stamp keys are written as plain strings.
    for (const char* k : {key::Barcode1Width, key::Barcode1Height, key::Barcode2Left, key::Barcode2Top,
                          key::Barcode2Width, key::Barcode2Height, "logo2left", "logo2top", "logo2width",
                          "logo2height", "stempelleft", "stempeltop", "stempelwidth", "stempelheight"})
        writeIni(s, QString::fromLatin1(k), 600);
    // Only numbering entries with size keys get width 1000, height 195 and align 0; the rest are
    // skipped.
    for (const LabelNumber& n : labelNumbering()) {
        if (!n.hasSizeKeys())
            continue;
        writeIni(s, QString::fromLatin1(n.widthKey), 1000);
        writeIni(s, QString::fromLatin1(n.heightKey), 195);
        writeIni(s, QString::fromLatin1(n.alignKey), 0);
    }
}

// Each iteration builds a fresh layout, so the time covers construction as well as the full load.
void BM_LoadCardLayout(benchmark::State& state)
{
    for (auto _ : state) {
        lumadex::CardLayout layout(&lumadex::qtTextMeasure());
        lumadex::loadCardLayout(layout, g_db.get());
        // Keeps the load's result in use so the loop body is not discarded.
        benchmark::DoNotOptimize(layout.keyFieldCaption());
    }
}
// A fixed 1000 loads, reported in milliseconds, to set against the 50 ms budget.
BENCHMARK(BM_LoadCardLayout)->Iterations(1000)->Unit(benchmark::kMillisecond);

void BM_LoadCardLayoutWithoutPictures(benchmark::State& state)
{
    lumadex::LayoutLoadOptions options;
    // Skipping pictures lets the gap between the two benchmarks show the cost of the pictures
    // alone.
    options.pictures = false;
    for (auto _ : state) {
        lumadex::CardLayout layout(&lumadex::qtTextMeasure());
        lumadex::loadCardLayout(layout, g_db.get(), options);
        benchmark::DoNotOptimize(layout.keyFieldCaption());
    }
}
BENCHMARK(BM_LoadCardLayoutWithoutPictures)->Iterations(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    lumadex::ignoreFileSizeSignal();
    // Without a chosen platform, offscreen lets the GUI application start with no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The folder is deleted when main returns, after the connection is closed.
    QTemporaryDir folder;
    prepareStores(folder.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_db.reset();
    return 0;
}
