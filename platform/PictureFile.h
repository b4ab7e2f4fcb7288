#pragma once
// Pictures that enter the program from a file the operator chose (a
// student's photo, a card picture, the photo import), and what the operator
// is told about one that was not read: a sentence in the program's own words
// that names the file, then the reader's own text (the image reader's, the
// file system's refusal, or that the picture is cut short).

#include <QByteArray>
#include <QImage>
#include <QString>

class QIODevice;

namespace lumadex {

QString unreadablePictureText(const QString& path, const QString& readerText);

// The reason given for a JPEG or PNG whose data end before the picture is whole.
QString cutShortPictureReason();

// A picture decoded from a file's bytes.
struct DecodedPicture {
    QImage image;      // null when the picture was refused
    QByteArray format; // told by the content: "jpeg", "png", "gif", ... (lower case)
    QString reason;    // why it was refused, in the reader's or the program's words
};

// Decodes the picture of `source` (open for reading, at its start), its
// format told by its content; with `upright`, turned as its orientation tag
// asks. A JPEG or PNG whose data end before the picture is whole is refused:
// the JPEG decoder would fill what is missing with grey and go on. The
// decoder reads through a device of ours over `source` that notes when it
// asks for bytes past their end (a whole JPEG or PNG is decoded without
// doing so) or when `source` fails to read. Safe on any thread.
DecodedPicture decodeWholePicture(QIODevice* source, bool upright);

} // namespace lumadex
