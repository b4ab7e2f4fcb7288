#pragma once
// The seven card pictures the operator chooses in the designer: logo, second
// logo, extra picture, signature, stamp, front and back background.
//
// A chosen picture is read by its content (not its extension) and shown on
// its element at once, held at the size the designer shows it
// (cardPictureScreenSize()); the file's own bytes are kept, and only "Simpan"
// writes them to the picture's fixed file in images/ (commit). Closing the
// designer without saving discards them. The card reports and the layout
// load read the files.

#include "layout/CardLayout.h"
#include "layout/CardPictureSize.h"

#include <QByteArray>
#include <QImage>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

namespace lumadex {

enum class CardPicture { Logo, Logo2, Extra, Signature, Stamp, FrontBackground, BackBackground };
inline constexpr int kCardPictureCount = 7;

// Largest background file accepted, in bytes.
inline constexpr qint64 kMaxBackgroundBytes = 1002400;

struct CardPictureInfo {
    CardPicture slot;
    const char* button;     // "CmdLoadLogo", "Command8", ...
    const char* fileName;   // file in images/: "logo.gif" ... "front.jpg", "back.jpg"
    bool background;
    PictureId element;      // picture element (when !background)
    QSize forcedSize;       // twips, height and width set on a load; invalid: size kept
    QString dialogTitle;    // "Open" for the backgrounds, else the dialog's own
    QString filter;         // in Qt's form, upper- and lower-case extensions
    QString tooLargeText;   // the backgrounds' size warning
};

// The most pixels the designer shows a card picture at on this computer's
// screens: a card side at the designer's scale (pixelsPerTwip()) times the
// largest device pixel ratio of the screens. The program holds the card
// pictures at it (setCardPictureScreenSize) from start-up on.
QSize cardPictureSizeOnScreens();

const CardPictureInfo& cardPictureInfo(CardPicture slot);
// Full path of the picture's file in images/.
QString cardPicturePath(CardPicture slot);
// Folder the file dialog starts in: "Graphics" or "background" under the
// current directory, the program folder's "background" for the backgrounds,
// "" (the dialog's own choice) for the second logo and the stamp.
QString cardPictureStartFolder(CardPicture slot);

// Reads a picture from bytes by its content, held for the designer's screen:
// no larger than `atMost` in each direction (decoded reduced where it can
// be), never enlarged. Null image and the reason when it cannot: the
// reader's error text, or that a JPEG or PNG is cut short.
QImage readPicture(const QByteArray& bytes, QString* error = nullptr, QSize atMost = cardPictureScreenSize());

// The outcome of choosing a file for a picture.
struct PictureChoice {
    enum Status { Loaded, TooLarge, Unreadable } status = Unreadable;
    QImage image;   // when Loaded: held as readPicture holds it
    QString error;  // when Unreadable: the sentence naming the file, then the reader's or the file's own text
};

// Pictures chosen but not yet stored.
class PendingPictures {
public:
    // Reads and checks the file for the slot. On success keeps its bytes for
    // commit(), replacing an earlier choice for the slot; a file that is the
    // slot's own file in images/ needs no copy and leaves nothing pending.
    // A background over kMaxBackgroundBytes is TooLarge. On failure nothing
    // pending changes.
    PictureChoice choose(CardPicture slot, const QString& file);

    // Writes every pending picture to its file (temporary file, then rename),
    // creating images/ when missing. Returns the paths that could not be
    // written; those stay pending, the written ones are done.
    QStringList commit();
    // The files of the pending pictures, not written.
    QStringList paths() const;
    // Forgets every pending picture.
    void discard();

    bool isPending(CardPicture slot) const { return pending_.contains(slot); }
    bool isEmpty() const { return pending_.isEmpty(); }

private:
    QMap<CardPicture, QByteArray> pending_;
};

// The "Load" button of a picture: asks for a file through prompts(), starting
// in cardPictureStartFolder() when that folder exists (else where the dialog
// likes); Cancel changes nothing. A background over the limit shows its warning
// (exclamation, title "Tavimora"); a file that cannot be read shows a
// sentence naming the file, then the reader's own error text (no icon, the
// application's title). Both keep the
// element as it was. A picture read gives the element the forced size (logo,
// second logo, extra picture: height, then width) and the picture. Returns
// true when the element changed.
bool loadCardPicture(QWidget* owner, CardPicture slot, CardLayout& layout, PendingPictures& pending);

} // namespace lumadex
