// lumadex-setup FOLDER: lays out a program folder for a new installation:
// database/base.mdb with every table, images/ with the default card pictures
// and wallpaper, photos/. Existing files are never touched.

#include "layout/LayoutSchema.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "platform/IniFile.h"
#include "shell/Db.h"
#include "tools/DefaultPictures.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>

// A new installation names the ten student fields as a school office does;
// the designer changes them like any other caption.
static void starterCaptions(lumadex::Connection& c)
{
    const char* const templete[][2] = {
        {"Label5", "NIS"}, {"Label6", "NISN"}, {"Label7", "Nama"}, {"Label8", "Tempat/Tgl Lahir"},
        {"Label9", "Agama"}, {"Label10", "Jenis Kelamin"}, {"Label11", "Alamat"}};
    for (const auto& t : templete)
        c.execute(QStringLiteral("UPDATE templete SET [%1] = ?").arg(QLatin1String(t[0])), {QString::fromUtf8(t[1])});
    const char* const templete2[][2] = {
        {"Text3", "Kelas"}, {"Text3_8", "Gol. Darah"}, {"Text3_9", "No. Telepon"},
        {"Text4_8", "Gol. Darah"}, {"Text4_9", "No. Telepon"}, {"Text2_8", ""}, {"Text2_9", ""},
        {"Text2_10", ""}, {"Text2_11", ""}};
    for (const auto& t : templete2)
        c.execute(QStringLiteral("UPDATE templete2 SET [%1] = ?").arg(QLatin1String(t[0])), {QString::fromUtf8(t[1])});
}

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

    const QString db = lumadex::databasePath();
    if (!QFileInfo::exists(db)) {
        try {
            auto c = lumadex::Connection::create(db, lumadex::databasePassword());
            lumadex::Transaction t(*c);
            lumadex::createShellTables(*c);
            lumadex::createLayoutTables(*c);
            lumadex::seedLayoutTables(*c);
            starterCaptions(*c);
            t.commit();
            std::printf("created %s\n", qPrintable(db));
        } catch (const lumadex::DbError& e) {
            QFile::remove(db);
            std::fprintf(stderr, "cannot create the database: %s\n", e.what());
            return 1;
        }
    }
    // A new installation prints on A4 card stock with its usual margins, so
    // the first card report needs no visit to the designer.
    if (!QFileInfo::exists(lumadex::iniPath())) {
        const bool ok = lumadex::writeIni(QStringLiteral("Form12"), QStringLiteral("cmbkertas"), QStringLiteral("A4 HVS"))
            && lumadex::writeIni(QStringLiteral("Form12"), QStringLiteral("textleft"), QStringLiteral("1.2"))
            && lumadex::writeIni(QStringLiteral("Form12"), QStringLiteral("textright"), QStringLiteral("0"));
        std::printf(ok ? "wrote setting.ini\n" : "cannot write setting.ini\n");
    }
    for (const QString& name : lumadex::writeDefaultPictures(lumadex::imagesFolder()))
        std::printf("wrote images/%s\n", qPrintable(name));
    return 0;
}
