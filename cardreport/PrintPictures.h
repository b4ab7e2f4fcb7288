#pragma once
// The pictures of one print. Every card shows the same seven card pictures
// from images/ and a photo of its own: the card pictures are read at their
// first use in a print, at a reduced size that still covers their printed
// box at 300 dpi, and kept scaled to that box (as the PDF holds them), and
// the same QImage is handed to every card (so the document and the PDF hold
// each of them once); a photo is read at a reduced size that still covers
// its printed size at 300 dpi, scaled to that size, and handed to the card
// as its file with those pixels (the document keeps the pixels only until
// the card's page is complete; a print that is shown keeps them in its
// picture store too, and its pages are drawn from there, else the file is
// read again);
// the placeholder is read once per size, kept at that size and shared like
// a card picture. Every picture is decoded within report::printBudget().
//
// The photos of the cards to come can be asked for ahead: the engine's
// workers then read, decode and scale them while the cards before them are
// formatted, and the card takes what they found. Every picture is read on
// the workers, the one a card waits for too.

#include "platform/FileLookup.h"
#include "platform/report/Pictures.h"
#include "platform/report/ReadAhead.h"

#include <QHash>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>

namespace lumadex {

class PrintPictures {
public:
    // Forgets every picture and request (a new print reads the files again).
    void clear();
    // The photos of this print are kept in `store` as they print (until
    // clear()), so that its pages take them from there (see
    // report::Picture::keptIn); null: not kept.
    void keepIn(report::PictureStorePtr store);

    // A card picture of images/ ("logo.gif", "front.jpg", ...) as it prints
    // into a box of `twips` size (see report::readPrinted): a null image
    // when the file is missing or cannot be decoded.
    QImage cardPicture(const QString& fileName, QSizeF twips);

    // The photo of the student whose number is `nis` (std::nullopt when the
    // number could not be read), for a photo box of `twips` size:
    // photos/NAME.png, else photos/NAME.jpg, else images/temp.jpg, where NAME
    // is the number with every "/" replaced by "-"; a null picture when none
    // of them can be decoded. An empty number goes straight to the
    // placeholder. Takes the photo asked for ahead when it is this one.
    report::Picture photo(const std::optional<QString>& nis, QSizeF twips);
    // Asks the workers for the photo of a card to come; photo() takes the
    // answers in the order they were asked for.
    void readAhead(const std::optional<QString>& nis, QSizeF twips);
    // Photos asked for and not taken yet.
    int photosAhead() const { return int(asked_.size()); }

    // The file name of a student's photo, without extension.
    static QString photoName(const QString& nis);
    // The photo files of a student that exist, in the order they are tried:
    // photos/NAME.png, then photos/NAME.jpg, each found by its exact name or
    // else without regard to letter case. None for an empty number. The
    // entry window and every card report look a photo up through this.
    static QStringList photoFiles(const QString& nis);
    // The same from one listing of photos/ made at the first photo of a
    // print, so a print of thousands of cards lists the folder once.
    QStringList photoFilesOfPrint(const QString& nis);

    // Files read so far in this print for its cards (for checks).
    int decodeCount() const { return decodes_; }

private:
    report::Picture placeholder(QSize px);
    report::PictureReadAhead::Request request(const std::optional<QString>& nis, QSize px);
    template <class Find>
    static QStringList photoFilesBy(const QString& nis, Find find);

    struct Asked {
        std::optional<QString> nis;
        QSize px;
        bool operator==(const Asked& o) const { return nis == o.nis && px == o.px; }
    };

    QHash<QString, QImage> cardPictures_; // by name and size
    QHash<QString, QImage> placeholders_; // by size
    std::deque<Asked> asked_;
    report::PictureReadAhead ahead_;
    std::optional<FolderSnapshot> photosListed_;
    report::PictureStorePtr store_;
    int decodes_ = 0;
};

} // namespace lumadex
