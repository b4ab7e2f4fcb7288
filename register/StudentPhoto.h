#pragma once
// A student's photo file: photos/ in the program folder holds one picture per
// student, named after the student number with every "/" turned into "-",
// as ".png" or ".jpg". The entry window, the student list and the card
// reports all find a photo by the one rule here: the ".png" file, else the
// ".jpg" file (each by its exact name, else without regard to letter case),
// else the placeholder images/temp.jpg.
//
// Files are written and deleted only inside photos/. A number that cannot
// name a file there safely (see photoNameProblem) gets no photo file.

#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace lumadex {

class Connection;

// The largest photo file "Add Foto" takes, in bytes.
inline constexpr qint64 kMaxPhotoFileBytes = 302400;
// The longest photo file name, in UTF-8 bytes with its extension.
inline constexpr int kMaxPhotoNameBytes = 200;

enum class PhotoFormat { Jpeg, Png };
// "jpg" or "png".
QString photoExtension(PhotoFormat format);

// The photo file name of a number, without extension: every "/" turned into
// "-", nothing else changed ("7/B/2025" gives "7-B-2025").
QString studentPhotoName(const QString& nis);
// photos/NAME.extension of the program folder.
QString studentPhotoPath(const QString& nis, const QString& extension);
// images/temp.jpg of the program folder, shown for a student without a photo.
QString placeholderPhotoPath();

// Why a number can have no photo file.
enum class PhotoNameProblem {
    None,
    Empty,        // an empty number
    Dots,         // "." or "..": not a name of a file in the folder
    BadCharacter, // a backslash or a control character
    TooLong,      // longer than kMaxPhotoNameBytes as a file name
};
PhotoNameProblem photoNameProblem(const QString& nis);
// The reason in the operator's words ("berisi ...", "terlalu panjang ...").
QString photoNameProblemText(PhotoNameProblem problem);

// The photo files of a student that exist, in lookup order (".png" first).
QStringList studentPhotoFiles(const QString& nis);
// The picture a student shows: the first photo file that decodes, else the
// placeholder; a null image when none decodes. With a valid `atLeast`, a
// large picture is decoded at a reduced size that still covers it.
QImage loadStudentPhoto(const QString& nis, QSize atLeast = QSize());

// Reads a picture file upright, as it shows itself, its format told by its
// content and given in *format ("jpeg", "png", ...) when asked for. False,
// with a null *picture and the reason (naming the file) in *error, when it
// cannot be opened or decoded or is a JPEG or PNG cut short. Safe on any
// thread.
bool readUprightPicture(const QString& path, QImage* picture, QString* error, QByteArray* format = nullptr);

// A picture file chosen to become a student's photo.
struct ChosenPhoto {
    enum class Status { Ok, TooLarge, Unreadable };
    Status status = Status::Unreadable;
    QImage picture;                       // upright, as the file shows it
    PhotoFormat format = PhotoFormat::Jpeg; // ".png" for a PNG file, else ".jpg"
    QString error;                        // Unreadable: what went wrong, naming the file
};
// Reads a picture file: refuses a file longer than kMaxPhotoFileBytes
// (TooLarge) and a file that is missing, no picture or a picture cut short
// (Unreadable). The format follows the file's content, never its name
// ("x.jpeg" gives ".jpg").
ChosenPhoto readChosenPhoto(const QString& path);

// Writes `picture` as the photo file of `nis` in `format` (JPEG at quality
// 90, or PNG), through a temporary file in photos/ renamed over the old one,
// so a failed write leaves the old photo whole. Then removes the student's
// photo files of the other extension and any other letter case, so the new
// photo is the one shown and printed. Returns false with the reason, in the
// operator's words, in *error when the number can have no photo file, the
// file cannot be written, or an old file of the student cannot be removed.
bool writeStudentPhoto(const QString& nis, const QImage& picture, PhotoFormat format,
                       QString* error = nullptr);

// The files of photos/ by name without regard to letter case, listed once:
// for writing many photos without listing the folder for each.
class PhotoFolderListing {
public:
    // Lists photos/ as it is now (nothing when it is missing).
    PhotoFolderListing();
    // The files NAME.png and NAME.jpg of photos/ in any letter case.
    QStringList photoFiles(const QString& name) const;
    void added(const QString& fileName);
    void removed(const QString& fileName);

private:
    QHash<QString, QStringList> byFoldedName_;
};

// writeStudentPhoto in steps, for many photos. Encoding and staging may run
// on any thread; placing runs on the program's thread.
// The photo file's content: JPEG at quality 90 (on white), or PNG, without
// the picture's texts (a JPEG's comments, which Qt's reader keeps as the
// picture's texts and its writers would write back). Empty, with the reason
// in *error, when the picture cannot be encoded. A picture with
// transparency is put on white for a JPEG in its own pixels where they
// allow it (colour tables, 32-bit pixels), with no copy when the picture
// is handed over (moved in), else on a copy.
QByteArray encodeStudentPhoto(QImage picture, PhotoFormat format, QString* error = nullptr);
// What encodeStudentPhoto holds beside a picture of `size` in pixel
// `format` that is handed over to it: the copy put on white for a JPEG
// where the pixels cannot be, else nothing (Qt's writers convert a line at
// a time).
qint64 photoEncodingBytes(QSize size, QImage::Format format, PhotoFormat target);
// Writes encoded content to a new hidden staging file in photos/ (made when
// missing), ".photo-" followed by six letters or digits and ".part", with
// the mode any new file of the user's gets (0666 less the umask), and
// flushes it to the disk: its path, or "" with the reason; a file whose
// write failed is removed.
QString stageStudentPhoto(const QByteArray& encoded, QString* error = nullptr);
// Whether a file name is a staging file's name.
bool isPhotoStagingName(const QString& fileName);
// Removes the staging files that a write cut short (the program ended
// during it) left directly in photos/; files of other names and
// sub-folders stay. Returns how many went.
int sweepPhotoStaging();
// Renames a staged file into place as the photo file of nis, replacing one
// there, then removes the student's photo files of the other extension and
// any other letter case (found in `listing`, kept up to date, when given).
// A staged file that cannot be placed is removed. Returns false with the
// reason as writeStudentPhoto does.
bool placeStudentPhoto(const QString& nis, const QString& staged, PhotoFormat format, QString* error = nullptr,
                       PhotoFolderListing* listing = nullptr);

// Whether a student in tblanggota has a number whose photo file name equals
// `name` without regard to letter case ("1/2" and "1-2" share one). Throws
// DbError.
bool photoNameInUse(Connection& db, const QString& name);

// Deletes the photo files (".jpg" and ".png", in any letter case) of a
// student whose row has already been deleted, unless another remaining
// student's number maps to the same file name. A number that can have no
// photo file deletes nothing. Returns false with the reason in *error when a
// file cannot be deleted or the check of the remaining students fails.
bool deleteStudentPhotos(Connection& db, const QString& nis, QString* error = nullptr);

} // namespace lumadex
