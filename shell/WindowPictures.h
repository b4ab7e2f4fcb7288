#pragma once
// The pictures of the data windows, drawn by the program itself, and the
// large heading beside the picture of the backup and restore windows.

#include <QPixmap>
#include <QSize>
#include <QString>

class QLabel;
class QWidget;

namespace lumadex {

// "Back Up": a database drum whose copy goes down into a box.
QPixmap backupPicture(const QSize& size);
// "Restore": a database drum with a turning arrow round it.
QPixmap restorePicture(const QSize& size);
// The heading band of the list windows: a soft blue wash with a few light
// arcs.
QPixmap bannerPicture(const QSize& size);

// A heading label on window, named name: text in the window's font, bold and
// 1.6 times as large.
QLabel* windowHeading(QWidget* window, const char* name, const QString& text);

} // namespace lumadex
