#pragma once
// The program's own set of ribbon button pictures: flat icons drawn in code.
// Index i of the ribbon's image list (1-based) is element i - 1 here.

#include <QPixmap>
#include <QVector>

namespace lumadex {

// Number of pictures in the set.
inline constexpr int kRibbonPictureCount = 34;

// Picture numbers (1-based) by what they show.
enum RibbonPicture {
    PicNewDocument = 1, PicOpenFolder, PicSave, PicSearch, PicEdit,
    PicReset,           // 6: trash can
    PicBackup,          // 7: database with a save arrow
    PicRestore,         // 8: database with a turning-back arrow
    PicUser, PicUsers, PicCalendar, PicChart, PicMail, PicLock, PicKey, PicHome,
    PicRefresh, PicExit,
    PicPeopleList,      // 19: list of people
    PicPersonAdd,       // 20: person with a plus
    PicIdCard, PicBarcode, PicQrCode, PicCamera, PicPhotoFolder, PicExportSheet,
    PicImportSheet,     // 27: spreadsheet with an import arrow
    PicCardSettings,    // 28: card with a gear
    PicHelp, PicFilter,
    PicInfo,            // 31
    PicWallpaper,       // 32: framed landscape
    PicPrinter,         // 33
    PicImportPhoto      // 34: portrait photo with an import arrow
};

// Draws the whole set, each picture size x size device-independent pixels at
// the given device pixel ratio.
QVector<QPixmap> ribbonPictures(int size = 32, qreal devicePixelRatio = 2.0);

// One picture (1-based number); a null pixmap for a number outside the set.
QPixmap ribbonPicture(int number, int size = 32, qreal devicePixelRatio = 2.0);

} // namespace lumadex
