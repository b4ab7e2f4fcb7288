#pragma once
// The pictures of one print. Every card shows the same seven card pictures
// from images/ and a photo of its own: the card pictures are read at their
// first use in a print and the same QImage is handed to every card (so the
// document and the PDF hold each of them once); a photo is read at a reduced
// size that still covers its printed size at 300 dpi (the report engine
// scales it to that size as it goes into the document), and the placeholder
// once per size.

#include <QHash>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumadex {

class PrintPictures {
public:
    // Forgets every picture (a new print reads the files again).
    void clear();

    // A card picture of images/ ("logo.gif", "front.jpg", ...): a null image
    // when the file is missing or cannot be decoded.
    QImage cardPicture(const QString& fileName);

    // The photo of the student whose number is `nis` (std::nullopt when the
    // number could not be read), for a photo box of `twips` size:
    // photos/NAME.png, else photos/NAME.jpg, else images/temp.jpg, where NAME
    // is the number with every "/" replaced by "-"; a null image when none of
    // them can be decoded. An empty number goes straight to the placeholder.
    QImage photo(const std::optional<QString>& nis, QSizeF twips);

    // The file name of a student's photo, without extension.
    static QString photoName(const QString& nis);
    // The photo files of a student that exist, in the order they are tried:
    // photos/NAME.png, then photos/NAME.jpg, each found by its exact name or
    // else without regard to letter case. None for an empty number. The
    // entry window and every card report look a photo up through this.
    static QStringList photoFiles(const QString& nis);

    // Files read so far in this print (for checks).
    int decodeCount() const { return decodes_; }

private:
    QImage placeholder(QSize px);

    QHash<QString, QImage> cardPictures_;
    QHash<QString, QImage> placeholders_; // by size
    int decodes_ = 0;
};

} // namespace lumadex
