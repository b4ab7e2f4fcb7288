// The program: opens its database, starts itself again with "/admin" when
// started without it, and runs the main window until it is closed.

#include "designer/CardDesigner.h"
#include "designer/CardPictures.h"
#include "layout/CardPictureSize.h"
#include "platform/FileSizeSignal.h"
#include "platform/PictureFile.h"
#include "printing/PrintDialogs.h"
#include "printing/PrintQueueWindow.h"
#include "queuereport/QueueCardReport.h"
#include "register/EntryWindow.h"
#include "register/ExcelImportWindow.h"
#include "register/PhotoImportWindow.h"
#include "register/StudentListWindow.h"
#include "register/StudentPhoto.h"
#include "shell/Backup.h"
#include "shell/Commands.h"
#include "shell/MainWindow.h"
#include "shell/Reset.h"
#include "shell/Restore.h"
#include "shell/Startup.h"

#include <QApplication>
#include <QScreen>

#include <memory>

int main(int argc, char** argv)
{
    // A write past the file-size limit fails and is told, not the end of the program.
    lumadex::ignoreFileSizeSignal();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumadex"));
    // Before any thread decodes a picture.
    lumadex::allowLargestPictures();

    // The windows of the other parts of the program, by ribbon command.
    // (Commands without an entry here open an empty window with their caption.)
    lumadex::registerCommand(lumadex::CmdBackup, lumadex::openBackupWindow);
    lumadex::registerCommand(lumadex::CmdRestore, lumadex::openRestoreWindow);
    lumadex::registerCommand(lumadex::CmdReset, lumadex::runReset);
    lumadex::registerCommand(lumadex::CmdSetting, lumadex::showDesigner);
    lumadex::registerCommand(lumadex::CmdInputData, lumadex::openEntryWindow);
    lumadex::setEntryPrintAction(
        [](QWidget* owner, const QString& number) { lumadex::openPrintByNumberDialog(owner, number); });
    lumadex::registerCommand(lumadex::CmdPrintAll, lumadex::openPrintAllDialog);
    lumadex::registerCommand(lumadex::CmdPrintByFilter, lumadex::openPrintByGroupDialog);
    lumadex::registerCommand(lumadex::CmdPrintByKey, [](QWidget* owner) { lumadex::openPrintByNumberDialog(owner); });
    // "Cetak Kartu" of the print queue previews the queue's cards over the queue window.
    lumadex::registerCommand(lumadex::CmdPrintCustom, [](QWidget* owner) {
        lumadex::openPrintQueueWindow(owner, lumadex::printQueueCards);
    });
    lumadex::registerCommand(lumadex::CmdStudentList, [](QWidget* owner) { lumadex::openStudentList(owner, {}); });
    lumadex::registerCommand(lumadex::CmdImportExcel, [](QWidget* owner) { lumadex::openExcelImport(owner); });
    lumadex::registerCommand(lumadex::CmdImportPhoto, [](QWidget* owner) { lumadex::openPhotoImport(owner); });

    // The card pictures are held at the size the designer shows them on
    // these screens, from the layout's load at start-up on.
    lumadex::setCardPictureScreenSize(lumadex::cardPictureSizeOnScreens());

    lumadex::StartupResult start =
        lumadex::startUp(QApplication::arguments().mid(1), lumadex::systemProcessStarter());
    switch (start.outcome) {
    case lumadex::StartupOutcome::Fatal:
        return 1;
    case lumadex::StartupOutcome::Restarted:
        return 0;
    case lumadex::StartupOutcome::Running:
        break;
    }

    // Photo files whose writing was cut short (the program ended during it) go.
    lumadex::sweepPhotoStaging();

    std::unique_ptr<lumadex::MainWindow> window = std::move(start.window);
    QObject::connect(window.get(), &lumadex::MainWindow::unloaded, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // Maximised; the geometry also fills the screen where no window manager maximises it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->setGeometry(screen->availableGeometry());
    window->showMaximized();
    return app.exec();
}
