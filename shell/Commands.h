#pragma once
// The ribbon's command table: a button id, as a number, names a command.
// Windows of the other parts of the program plug in here (from main.cpp)
// through registerCommand; a command whose window is not registered opens an
// empty modal window with that window's caption.

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;

namespace lumadex {

// Opens a command's window modally with owner as its owner and returns when
// it has closed.
using WindowOpener = std::function<void(QWidget* owner)>;

// Command ids of the ribbon.
enum CommandId {
    CmdImportExcel = 0,
    CmdInputData = 1,
    CmdBackup = 3,
    CmdRestore = 4,
    CmdReset = 5,
    CmdSetting = 6,
    CmdAbout = 8,
    CmdPrintAll = 10,
    CmdPrintByKey = 11,
    CmdPrintByFilter = 12,
    CmdImportPhoto = 13,
    CmdPrintCustom = 14,
    CmdStudentList = 15,
    CmdWallpaper = 17,
};

// Installs the opener of a command's window (replacing one there).
void registerCommand(int id, WindowOpener opener);
// Removes every registered opener (tests).
void clearRegisteredCommands();
bool hasRegisteredCommand(int id);

// The caption of the window a command opens, "" for a command that opens
// none of its own (Reset, About, Wallpaper) or an unknown id.
QString commandWindowCaption(int id);

// Whether a command works on the database's tables: every one but Restore
// (which replaces the file), About and Wallpaper.
bool commandNeedsTables(int id);

// A ribbon button id as a command number: decimal digits only, else ok = false.
int commandNumber(const QString& id, bool* ok);

// Opens the window of a command: the registered opener, else an empty modal
// window with the command's caption. Does nothing for an id without a window.
void openCommandWindow(int id, QWidget* owner);

// The empty stand-in window of a command not yet plugged in.
void openPlaceholderWindow(const QString& caption, QWidget* owner);

// Print all: with no student, "Data masih kosong"; otherwise the print dialog.
void printAll(QWidget* owner);

// The wallpaper file: images/latar.jpg under the program folder.
QString wallpaperPath();
// The most pixels the wallpaper is shown at: the largest screen's size in
// device pixels (each direction on its own); not valid when there is no
// screen.
QSize wallpaperSize();
// The wallpaper as stored, held no larger than wallpaperSize() (decoded
// reduced where it can be, never enlarged); a null image when missing or
// unreadable.
QImage loadWallpaper();

// Wallpaper command: asks for a picture, checks that it is one and whole
// (decodeWholePicture), copies it over the wallpaper file and tells the
// operator to restart the program. A file that is no picture, or one cut
// short, ends the command silently (logged); a failed copy is reported with
// the path it could not write.
struct WallpaperChoice {
    QImage picture;     // the chosen picture once it has been read, held as loadWallpaper holds it;
                        // null when cancelled or no picture
    bool saved = false; // the wallpaper file now holds it
};
WallpaperChoice chooseWallpaper(QWidget* owner);

} // namespace lumadex
