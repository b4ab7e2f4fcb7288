// lumadex-setup FOLDER: lays out a program folder for a new installation:
// database/base.mdb with every table, the starter card (tools/StarterLayout.h)
// in its layout tables and setting.ini, images/ with the default card
// pictures and wallpaper, photos/. Existing files are never touched.

#include "layout/LayoutSchema.h"
#include "layout/LayoutWriters.h"
#include "layout/TextMeasure.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "platform/FileSizeSignal.h"
#include "platform/IniFile.h"
#include "shell/Db.h"
#include "tools/DefaultPictures.h"
#include "tools/StarterLayout.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>

static void usage(std::FILE* to)
{
    std::fprintf(to,
                 "usage: lumadex-setup PROGRAM_FOLDER\n"
                 "\n"
                 "Lays out a program folder for a new installation: database/base.mdb with\n"
                 "every table, setting.ini, images/ with the default card pictures and the\n"
                 "wallpaper, and photos/. A file that exists is never overwritten.\n"
                 "A folder whose name starts with '-' is given as ./-name.\n");
}

int main(int argc, char** argv)
{
    // As the program does: a write past the file-size limit fails and is told.
    lumadex::ignoreFileSizeSignal();
    // Exactly one folder; anything else (no folder, --help, another option)
    // only tells how to call the tool and creates nothing.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        usage(stdout);
        return 0;
    }
    if (argc != 2 || argv[1][0] == '\0' || argv[1][0] == '-') {
        usage(stderr);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    lumadex::setProgramFolder(folder);
    QDir().mkpath(folder + QStringLiteral("/database"));
    QDir().mkpath(lumadex::photosFolder());

    // The starter card, in its stores as the designer saves a layout.
    lumadex::CardLayout starter(&lumadex::qtTextMeasure());
    lumadex::applyStarterLayout(starter);

    const QString db = lumadex::databasePath();
    const bool newDatabase = !QFileInfo::exists(db);
    if (newDatabase) {
        try {
            auto c = lumadex::Connection::create(db, lumadex::databasePassword());
            lumadex::Transaction t(*c);
            lumadex::createShellTables(*c);
            lumadex::createLayoutTables(*c);
            lumadex::seedLayoutTables(*c);
            lumadex::writeStarterTables(starter, *c);
            t.commit();
            std::printf("created %s\n", qPrintable(db));
        } catch (const lumadex::DbError& e) {
            QFile::remove(db);
            std::fprintf(stderr, "cannot create the database: %s\n", e.what());
            return 1;
        }
    }
    // The starter's settings go with its tables. A database kept from an
    // earlier installation keeps its own layout: a new setting.ini beside it
    // only names the paper and its margins.
    bool settingsWritten = true;
    if (!QFileInfo::exists(lumadex::iniPath())) {
        settingsWritten = newDatabase
            ? lumadex::saveLayoutSettings(starter)
            : lumadex::writeIni(QStringLiteral("Form12"), QStringLiteral("cmbkertas"), starter.paperType())
                && lumadex::writeIni(QStringLiteral("Form12"), QStringLiteral("textleft"), starter.marginLeft())
                && lumadex::writeIni(QStringLiteral("Form12"), QStringLiteral("textright"), starter.marginRight());
        if (settingsWritten)
            std::printf("wrote setting.ini\n");
        else
            std::fprintf(stderr, "cannot write setting.ini\n");
    }
    for (const QString& name : lumadex::writeDefaultPictures(lumadex::imagesFolder()))
        std::printf("wrote images/%s\n", qPrintable(name));
    return settingsWritten ? 0 : 1;
}
