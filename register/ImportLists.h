#pragma once
// What the two import windows ("Import File Excel", "Import Foto") share:
// the list of what an import passed over, shown on request in a window of
// its own, and their hooks into the rest of the program.

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace lumadex {

class FileOpener;

// The colour of the windows' headings: the classic Windows desktop colour.
inline const QColor kHeadingColour(0x3A, 0x6E, 0xA5);

// Shows lines (skipped rows, files not imported) in a modal window titled
// `title` over owner, under `heading`, and returns when it is closed.
void showImportList(QWidget* owner, const QString& title, const QString& heading, const QStringList& lines);

struct ImportHooks {
    // Opens a written template (not owned). Unset: the desktop's opener.
    FileOpener* opener = nullptr;
    // Shows the lines of what an import passed over. Unset: showImportList.
    std::function<void(QWidget* owner, const QString& title, const QString& heading, const QStringList& lines)>
        showList;
};

} // namespace lumadex
