#pragma once
// The pictures at the left of the data windows, drawn by the program itself.

#include <QPixmap>
#include <QSize>

namespace lumadex {

// "Back Up": a database drum whose copy goes down into a box.
QPixmap backupPicture(const QSize& size);
// "Restore": a database drum with a turning arrow round it.
QPixmap restorePicture(const QSize& size);

} // namespace lumadex
