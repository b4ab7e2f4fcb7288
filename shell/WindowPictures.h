#pragma once
// The pictures of the data windows, drawn by the program itself.

#include <QPixmap>
#include <QSize>

namespace lumadex {

// "Back Up": a database drum whose copy goes down into a box.
QPixmap backupPicture(const QSize& size);
// "Restore": a database drum with a turning arrow round it.
QPixmap restorePicture(const QSize& size);
// The heading band of the list windows: a soft blue wash with a few light
// arcs.
QPixmap bannerPicture(const QSize& size);

} // namespace lumadex
