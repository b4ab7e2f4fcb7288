#pragma once
// The pictures of one print. Every card shows the same seven card pictures
// from images/ and a photo of its own: the card pictures are decoded at their
// first use in a print and the same QImage is handed to every card (so the
// document and the PDF hold each of them once); a photo is decoded straight
// to its printed size at 300 dpi, and the placeholder once per size.

#include "cardreport/PhotoStore.h"

#include <QHash>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <optional>

namespace lumadex {

class PrintPictures {
public:
    static constexpr double kPrintDpi = 300.0;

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
    // Pixels of a box of `twips` size at 300 dpi (at least 1 x 1).
    static QSize printedPixels(QSizeF twips);
    // Decodes a picture file, scaled down to at most `most` pixels a side
    // (never enlarged); a null image when it cannot be decoded. An opaque
    // picture comes in 24-bit colour, in `store` when one is given.
    static QImage decode(const QString& path, QSize most = QSize(), PhotoStore* store = nullptr);

    // Files decoded so far in this print (for checks).
    int decodeCount() const { return decodes_; }

private:
    QImage placeholder(QSize px);

    PhotoStore store_;
    QHash<QString, QImage> cardPictures_;
    QHash<QString, QImage> placeholders_; // by size
    int decodes_ = 0;
};

} // namespace lumadex
