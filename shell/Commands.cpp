/*
 * Maps numbered commands to window openers held in one static registry, and opens the one asked
 * for. A command with no opener falls back to an empty dialog titled with its caption, and an id
 * with no caption opens nothing. commandNumber turns typed text into such an id. The rest handles
 * the wallpaper: its file in the images folder, the largest screen's pixel size it is decoded for,
 * reading it for the main window, and choosing a new one, which is decoded before it is written
 * over the old file.
 */
#include "shell/Commands.h"
#include "shell/ShellLog.h"

#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "platform/ShownPicture.h"
#include "platform/ui/Prompts.h"

#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>
#include <QSaveFile>
#include <QScreen>

namespace lumadex {

namespace {

QMap<int, WindowOpener>& registry()
{
    // A function-local static is built on its first call, so registering and looking up commands
    // always find the map already made.
    static QMap<int, WindowOpener> r;
    return r;
}

} // namespace

void registerCommand(int id, WindowOpener opener)
{
    // An empty opener removes the id instead of storing an empty function, so any id the registry
    // holds has an opener that can be called.
    if (opener)
        registry().insert(id, std::move(opener));
    else
        registry().remove(id);
}

void clearRegisteredCommands()
{
    registry().clear();
}

bool hasRegisteredCommand(int id)
{
    return registry().contains(id);
}

QString commandWindowCaption(int id)
{
    switch (id) {
    case CmdImportExcel: return QStringLiteral("Import File Excel");
    case CmdInputData: return QStringLiteral("Entry Data");
    case CmdBackup: return QStringLiteral("Back Up");
    case CmdRestore: return QStringLiteral("Restore");
    case CmdSetting: return QStringLiteral("Setting Card");
    case CmdPrintAll: return QStringLiteral("Preview");
    case CmdPrintByKey: return QStringLiteral("Print ");
    case CmdPrintByFilter: return QStringLiteral("Print By Kelas");
    case CmdImportPhoto: return QStringLiteral("Import Foto");
    case CmdPrintCustom: return QStringLiteral("Custome Print");
    case CmdStudentList: return QStringLiteral("Data Siswa");
    default: return QString();
    }
}

// Only ASCII digits around optional outer spaces count. " 12 " gives 12, while "+3", "-1", "1 2",
// "1a" and "" give -1 with *ok false. Digits too large for int fail toInt and give -1 as well.
int commandNumber(const QString& id, bool* ok)
{
    const QString t = id.trimmed();
    bool digits = !t.isEmpty();
    for (QChar c : t)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    bool conv = false;
    const int n = digits ? t.toInt(&conv) : 0;
    if (ok)
        *ok = digits && conv;
    return (digits && conv) ? n : -1;
}

void openPlaceholderWindow(const QString& caption, QWidget* owner)
{
    QDialog window(owner);
    window.setWindowTitle(caption);
    window.resize(480, 320);
    window.exec();
}

// A registered opener wins over the caption table. So a command gets its real window once
// registered, and a placeholder dialog until then.
void openCommandWindow(int id, QWidget* owner)
{
    const auto it = registry().constFind(id);
    if (it != registry().constEnd()) {
        const WindowOpener opener = it.value(); // a copy: the opener may register others
        opener(owner);
        return;
    }
    const QString caption = commandWindowCaption(id);
    if (!caption.isEmpty())
        openPlaceholderWindow(caption, owner);
}

bool commandNeedsTables(int id)
{
    // Every other command, any unknown id included, counts as needing the tables.
    return id != CmdRestore && id != CmdAbout && id != CmdWallpaper;
}

void printAll(QWidget* owner)
{
    // An empty tblanggota shows a message instead of opening the preview.
    const int students = dbConnection().scalar(QStringLiteral("select count(*) from tblanggota")).toInt();
    if (students > 0)
        openCommandWindow(CmdPrintAll, owner);
    else
        msgBox(owner, QStringLiteral("Data masih kosong"), MsgIcon::Exclamation, QStringLiteral("Cetak"));
}

QString wallpaperPath()
{
    return QDir(imagesFolder()).filePath(QStringLiteral("latar.jpg"));
}

QSize wallpaperSize()
{
    // Each screen's logical size is scaled by its device pixel ratio. expandedTo keeps the larger
    // width and the larger height separately, so 1920x1080 beside 1280x1440 gives 1920x1440. With
    // no screen, the default invalid size is returned.
    QSize most;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QSize px = screen->geometry().size() * screen->devicePixelRatio();
        most = most.isValid() ? most.expandedTo(px) : px;
    }
    return most;
}

QImage loadWallpaper()
{
    DecodedPicture decoded = readShownPicture(wallpaperPath(), wallpaperSize());
    if (decoded.image.isNull()) // the window then shows no wallpaper
        qCInfo(lcShell) << "wallpaper" << wallpaperPath() << "not read:" << decoded.reason;
    // The image is null when the file could not be read.
    return std::move(decoded.image);
}

WallpaperChoice chooseWallpaper(QWidget* owner)
{
    // A cancelled dialog, an unreadable file or a failed decode returns this with no picture and
    // saved false.
    WallpaperChoice result;
    const QString chosen = prompts().openFile(owner, QString(),
                                              QStringLiteral("Pictures (*.jpg *.JPG *.jpeg *.JPEG)"),
                                              QString());
    if (chosen.isEmpty())
        return result;

    QFile in(chosen);
    if (!in.open(QIODevice::ReadOnly)) {
        qCWarning(lcShell) << "chosen wallpaper" << chosen << "cannot be opened:" << in.errorString();
        return result;
    }
    // The same bytes are decoded and written, so the file saved is exactly the one that was
    // checked.
    const QByteArray bytes = in.readAll();
    in.close();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    DecodedPicture decoded = decodeShownPicture(&buffer, wallpaperSize());
    if (decoded.image.isNull()) {
        // not a picture, or one cut short: the wallpaper stays as it was
        qCInfo(lcShell) << "chosen wallpaper" << chosen << "is not a picture that can be read:" << decoded.reason;
        return result;
    }
    result.picture = std::move(decoded.image);

    const QString dest = wallpaperPath();
    const QFileInfo destInfo(dest);
    // Choosing the wallpaper file itself skips the write yet still counts as saved.
    const bool sameFile = destInfo.exists()
        && QFileInfo(chosen).canonicalFilePath() == destInfo.canonicalFilePath();
    if (!sameFile) {
        auto failed = [&](const QString& reason) {
            qCWarning(lcShell) << "wallpaper" << dest << "not written:" << reason;
            msgBox(owner,
                   QStringLiteral("Wallpaper tidak dapat disimpan ke %1\n%2")
                       .arg(QDir::toNativeSeparators(dest), reason),
                   MsgIcon::Critical, QStringLiteral("Wallpaper"));
            // The copy returned keeps the decoded picture, but saved stays false.
            return result;
        };
        if (!QDir().mkpath(imagesFolder()))
            return failed(QStringLiteral("Folder %1 tidak dapat dibuat.")
                              .arg(QDir::toNativeSeparators(imagesFolder())));
        // Written beside the old file and renamed over it, so a failed
        // write never leaves a broken wallpaper behind.
        QSaveFile out(dest);
        if (!out.open(QIODevice::WriteOnly))
            return failed(out.errorString());
        if (out.write(bytes) != bytes.size()) {
            const QString why = out.errorString();
            // Dropping the temporary file leaves the old wallpaper untouched.
            out.cancelWriting();
            return failed(why);
        }
        if (!out.commit())
            return failed(out.errorString());
    }
    result.saved = true;
    msgBox(owner, QStringLiteral("silakan tutup aplikasi, kemudian buka lagi aplikasi untuk melihat perubahan"),
           MsgIcon::Information, QStringLiteral("Pelmora"));
    return result;
}

} // namespace lumadex
