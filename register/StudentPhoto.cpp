/*
 * Stores, finds and removes the students' photo files in photos/. A photo is written in three
 * steps: encodeStudentPhoto turns the picture into JPEG or PNG bytes, putting transparency on
 * white for a JPEG and dropping the picture's texts; stageStudentPhoto writes those bytes to a new
 * hidden staging file and flushes it to the disk; placeStudentPhoto renames that file over the
 * photo and removes the student's other photo files. writeStudentPhoto runs the three in that
 * order. A PhotoFolderListing, kept current through added and removed, can stand in for a folder
 * lookup on each placement. Deletion first asks the database whether a remaining student still
 * uses the same file name.
 */
#include "register/StudentPhoto.h"

#include "cardreport/PrintPictures.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "platform/FileCopy.h"
#include "platform/FileLookup.h"
#include "platform/PictureFile.h"
#include "platform/report/Pictures.h"
#include "register/PhotoLoader.h"
#include "register/RegisterLog.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace lumadex {

QString photoExtension(PhotoFormat format)
{
    return format == PhotoFormat::Png ? QStringLiteral("png") : QStringLiteral("jpg");
}

QString studentPhotoName(const QString& nis)
{
    return PrintPictures::photoName(nis);
}

QString studentPhotoPath(const QString& nis, const QString& extension)
{
    return QDir(photosFolder()).filePath(studentPhotoName(nis) + QLatin1Char('.') + extension);
}

QString placeholderPhotoPath()
{
    return QDir(imagesFolder()).filePath(QStringLiteral("temp.jpg"));
}

PhotoNameProblem photoNameProblem(const QString& nis)
{
    const QString name = studentPhotoName(nis);
    if (name.isEmpty())
        return PhotoNameProblem::Empty;
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return PhotoNameProblem::Dots;
    for (const QChar c : name) {
        if (c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return PhotoNameProblem::BadCharacter;
    }
    // Both extensions are four bytes with the dot, so measuring with ".jpg" also covers the PNG
    // name: a name of 197 UTF-8 bytes gives 201, more than 200, so it is TooLong.
    if ((name + QStringLiteral(".jpg")).toUtf8().size() > kMaxPhotoNameBytes)
        return PhotoNameProblem::TooLong;
    return PhotoNameProblem::None;
}

QString photoNameProblemText(PhotoNameProblem problem)
{
    switch (problem) {
    case PhotoNameProblem::None: return QString();
    case PhotoNameProblem::Empty: return QStringLiteral("kosong");
    case PhotoNameProblem::Dots: return QStringLiteral("hanya berisi titik");
    case PhotoNameProblem::BadCharacter:
        return QStringLiteral("berisi garis miring terbalik (\\) atau karakter kontrol");
    case PhotoNameProblem::TooLong:
        return QStringLiteral("terlalu panjang (lebih dari %1 byte)").arg(kMaxPhotoNameBytes);
    }
    return QString();
}

QStringList studentPhotoFiles(const QString& nis)
{
    return PrintPictures::photoFiles(nis);
}

QImage loadStudentPhoto(const QString& nis, QSize atLeast)
{
    return decodePhotoSource(studentPhotoSource(nis, atLeast));
}

// The picture is cleared first, so a failed read always leaves it null. The format is filled in
// even when decoding fails.
bool readUprightPicture(const QString& path, QImage* picture, QString* error, QByteArray* format)
{
    *picture = QImage();
    PictureReading upright;
    upright.upright = true;
    DecodedPicture decoded = readPictureFile(path, upright);
    if (format)
        *format = decoded.format;
    if (decoded.image.isNull()) {
        if (error)
            *error = unreadablePictureText(path, decoded.reason);
        return false;
    }
    *picture = std::move(decoded.image);
    return true;
}

// A missing file keeps the default status Unreadable and gets a message. A file that is too large
// gets TooLarge with no message, and it is not decoded at all.
ChosenPhoto readChosenPhoto(const QString& path)
{
    ChosenPhoto chosen;
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (!info.isFile()) {
        chosen.error = QStringLiteral("File \"%1\" tidak ditemukan.").arg(shown);
        return chosen;
    }
    if (info.size() > kMaxPhotoFileBytes) {
        chosen.status = ChosenPhoto::Status::TooLarge;
        return chosen;
    }
    QByteArray format;
    if (!readUprightPicture(path, &chosen.picture, &chosen.error, &format))
        return chosen;
    // Only content read as "png" keeps PNG. Every other format that decodes, such as jpeg or any
    // other image format, is saved as a JPEG.
    chosen.format = format == "png" ? PhotoFormat::Png : PhotoFormat::Jpeg;
    chosen.status = ChosenPhoto::Status::Ok;
    return chosen;
}

namespace {

bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

// What is put on white in its own pixels: colour tables, and 32-bit pixels
// (those Qt's readers give).
bool flattensInPlace(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return true;
    default:
        return false;
    }
}

// A colour with transparency on white.
QRgb onWhite(QRgb c)
{
    const int a = qAlpha(c);
    // Mixes each channel with white by its alpha, rounded to the nearest value: with a = 128 and v
    // = 0, (0 + 255·127 + 127) / 255 gives 127. An alpha of 255 keeps the channel, and an alpha of
    // 0 gives 255.
    const auto mix = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
    return qRgb(mix(qRed(c)), mix(qGreen(c)), mix(qBlue(c)));
}

// The picture with transparency on white, for a JPEG file.
void flatten(QImage& picture)
{
    // A picture with no alpha channel is already opaque and is left untouched, with no copy.
    if (!picture.hasAlphaChannel())
        return;
    switch (picture.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8: {
        // Only the colour table changes; the pixels keep their indices.
        QList<QRgb> colours = picture.colorTable();
        for (QRgb& c : colours)
            c = onWhite(c);
        picture.setColorTable(colours);
        return;
    }
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: {
        const bool premultiplied = picture.format() == QImage::Format_ARGB32_Premultiplied;
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb c = line[x];
                const int rest = 255 - qAlpha(c);
                // A premultiplied channel is already scaled by its alpha, so adding 255 − alpha
                // puts it on white: red 128 at alpha 128 becomes 128 + 127 = 255.
                line[x] = premultiplied ? qRgb(qRed(c) + rest, qGreen(c) + rest, qBlue(c) + rest) : onWhite(c);
            }
        }
        // The bytes keep their layout and qRgb has set each alpha to 255, so switching to RGB32
        // needs no copy.
        picture.reinterpretAsFormat(QImage::Format_RGB32);
        return;
    }
    default: {
        // Every other format is painted onto a white copy. That copy is the memory
        // photoEncodingBytes counts.
        QImage flat(picture.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, picture);
        p.end();
        picture = std::move(flat);
        return;
    }
    }
}

// The picture's pixels without its texts, sharing its pixels: QImage has no
// way to take a text away.
QImage withoutTexts(const QImage& picture)
{
    if (picture.textKeys().isEmpty())
        return picture;
    // Builds a read-only image over the same pixel buffer without owning it, so it is valid only
    // while picture lives. encodeStudentPhoto uses it only within the one write call. The lines
    // below copy everything except the texts.
    QImage bare(picture.constBits(), picture.width(), picture.height(), picture.bytesPerLine(), picture.format());
    bare.setColorTable(picture.colorTable());
    bare.setColorSpace(picture.colorSpace());
    bare.setDotsPerMeterX(picture.dotsPerMeterX());
    bare.setDotsPerMeterY(picture.dotsPerMeterY());
    bare.setOffset(picture.offset());
    return bare;
}

// The student's photo files of both extensions in any letter case.
QStringList photoFilesOfName(const QString& name)
{
    const QString folder = photosFolder();
    return filesNamedIgnoringCase(folder, name + QStringLiteral(".png"))
        + filesNamedIgnoringCase(folder, name + QStringLiteral(".jpg"));
}

} // namespace

// Gives 0 for PNG, for formats flattened in place, and for formats without alpha. Otherwise it
// counts the 4-byte RGB32 copy: a 1000×800 RGBA8888 picture gives 3,200,000.
qint64 photoEncodingBytes(QSize size, QImage::Format format, PhotoFormat target)
{
    if (target != PhotoFormat::Jpeg || flattensInPlace(format)
        || QImage::toPixelFormat(format).alphaUsage() != QPixelFormat::UsesAlpha)
        return 0;
    return qint64(size.width()) * size.height() * 4;
}

// The picture is taken by value, so one that is moved in is flattened in its own pixels. A shared
// one detaches on the first pixel written.
QByteArray encodeStudentPhoto(QImage picture, PhotoFormat format, QString* error)
{
    if (picture.isNull()) {
        fail(error, QStringLiteral("Foto tidak disimpan: tidak ada gambar."));
        return QByteArray();
    }
    if (format == PhotoFormat::Jpeg)
        flatten(picture);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format == PhotoFormat::Png ? "png" : "jpeg");
    if (format == PhotoFormat::Jpeg)
        writer.setQuality(90);
    // An empty result is the only failure signal: writeStudentPhoto checks isEmpty, not *error.
    if (!writer.write(withoutTexts(picture))) {
        fail(error, QStringLiteral("Foto tidak dapat disimpan.\n%1").arg(writer.errorString()));
        return QByteArray();
    }
    return bytes;
}

namespace {

// A staging file's name: ".photo-", six letters or digits, ".part".
const QLatin1String kStagingPrefix(".photo-");
const QLatin1String kStagingSuffix(".part");
constexpr int kStagingRandomLength = 6;

QString newStagingName()
{
    return kStagingPrefix + randomNamePart(kStagingRandomLength) + kStagingSuffix;
}

} // namespace

bool isPhotoStagingName(const QString& fileName)
{
    // A staging name is exactly 7 + 6 + 5 = 18 characters. The six middle characters are then
    // checked by isRandomNamePart.
    if (fileName.size() != kStagingPrefix.size() + kStagingRandomLength + kStagingSuffix.size()
        || !fileName.startsWith(kStagingPrefix) || !fileName.endsWith(kStagingSuffix))
        return false;
    return isRandomNamePart(QStringView(fileName).mid(kStagingPrefix.size(), kStagingRandomLength),
                            kStagingRandomLength);
}

int sweepPhotoStaging()
{
    return removeLeftovers(photosFolder(), isPhotoStagingName, lcRegister(), "unfinished photo files");
}

QString stageStudentPhoto(const QByteArray& encoded, QString* error)
{
    const QString folder = photosFolder();
    if (!QDir().mkpath(folder)) {
        fail(error, QStringLiteral("Foto tidak disimpan: folder %1 tidak dapat dibuat.").arg(QDir::toNativeSeparators(folder)));
        return QString();
    }
    const auto failed = [&](int code) {
        const QString why = QString::fromLocal8Bit(std::strerror(code));
        qCWarning(lcRegister) << "photo not staged in" << folder << ":" << why;
        fail(error, QStringLiteral("Foto tidak dapat disimpan di folder %1.\n%2").arg(QDir::toNativeSeparators(folder), why));
        return QString();
    };
    // A new file of a name no file has; made with the mode 0666 less the
    // user's umask, as every new file of the user's is, so the photo it
    // becomes is readable as the user's other files are.
    QString path;
    int fd = -1;
    // O_EXCL makes open fail with EEXIST when the name already exists, and then a new random name
    // is tried, at most 100 times. Any other error stops at once, and its errno is reported.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        path = QDir(folder).filePath(newStagingName());
        fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return failed(errno);
    int code = writeAllTo(fd, encoded.constData(), encoded.size());
    // fsync runs before the rename in placeStudentPhoto, so the photo's content is on the disk
    // before it takes the photo's name.
    if (code == 0 && ::fsync(fd) != 0)
        code = errno;
    // A close error counts only when nothing failed earlier. EINTR is ignored.
    if (::close(fd) != 0 && code == 0 && errno != EINTR)
        code = errno;
    if (code != 0) {
        // Nothing of a failed write stays behind.
        ::unlink(QFile::encodeName(path).constData());
        return failed(code);
    }
    return path;
}

bool placeStudentPhoto(const QString& nis, const QString& staged, PhotoFormat format, QString* error,
                       PhotoFolderListing* listing)
{
    // Every refusal removes the staged file, so no staging file is left behind. An empty path, as
    // writeStudentPhoto passes for a bad number, removes nothing.
    const auto refuse = [&](const QString& reason) {
        if (!staged.isEmpty())
            QFile::remove(staged);
        return fail(error, reason);
    };
    const PhotoNameProblem problem = photoNameProblem(nis);
    if (problem != PhotoNameProblem::None)
        return refuse(
            QStringLiteral("Foto tidak disimpan: nomor \"%1\" %2, sehingga tidak dapat dijadikan nama file foto.")
                .arg(nis, photoNameProblemText(problem)));
    const QString folder = photosFolder();
    const QString path = studentPhotoPath(nis, photoExtension(format));
    // The photo's parent folder must be photos/ itself. Any other path is refused before anything
    // is renamed.
    if (QFileInfo(path).absolutePath() != QFileInfo(folder).absoluteFilePath())
        return refuse(QStringLiteral("Foto tidak disimpan: nama file \"%1\" tidak sah.").arg(path));
    // rename() replaces an existing photo in one step.
    if (std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(path).constData()) != 0) {
        const int code = errno; // before any other call can change it
        return refuse(QStringLiteral("Foto tidak dapat disimpan ke %1.\n%2")
                          .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(code))));
    }
    // The new file is added to the listing before the lookup, so the loop below can tell it apart
    // by its exact name.
    const QString written = QFileInfo(path).fileName();
    if (listing)
        listing->added(written);

    // The student's other photo files would win the lookup or linger.
    bool ok = true;
    const QString name = studentPhotoName(nis);
    // With a listing no folder lookup is done: writing "7-B.png" finds "7-b.png", "7-B.jpg" and
    // "7-b.jpg" in its buckets and removes them.
    for (const QString& other : listing ? listing->photoFiles(name) : photoFilesOfName(name)) {
        const QString otherName = QFileInfo(other).fileName();
        if (otherName == written)
            continue;
        QFile old(other);
        if (!old.remove()) {
            qCWarning(lcRegister) << "old photo file cannot be removed:" << other << old.errorString();
            // A failed removal does not stop the loop, so every other file is still tried. *error
            // keeps the last failure.
            ok = fail(error, QStringLiteral("Foto baru tersimpan, tetapi foto lama %1 tidak dapat dihapus.")
                                 .arg(QDir::toNativeSeparators(other)));
        } else if (listing) {
            listing->removed(otherName);
        }
    }
    return ok;
}

bool writeStudentPhoto(const QString& nis, const QImage& picture, PhotoFormat format, QString* error)
{
    const PhotoNameProblem problem = photoNameProblem(nis);
    if (problem != PhotoNameProblem::None)
        return placeStudentPhoto(nis, QString(), format, error);
    const QByteArray encoded = encodeStudentPhoto(picture, format, error);
    if (encoded.isEmpty())
        return false;
    const QString staged = stageStudentPhoto(encoded, error);
    if (staged.isEmpty())
        return false;
    return placeStudentPhoto(nis, staged, format, error);
}

PhotoFolderListing::PhotoFolderListing()
{
    // Hidden and system files are listed too, so staging files and names that differ only in dots
    // are in the listing.
    for (const QString& name : QDir(photosFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System))
        added(name);
}

QStringList PhotoFolderListing::photoFiles(const QString& name) const
{
    const QDir folder(photosFolder());
    QStringList paths;
    // ".png" comes before ".jpg", the same lookup order as studentPhotoFiles. Within each
    // extension, files keep the order they were added in.
    for (const char* extension : {".png", ".jpg"})
        for (const QString& file : byFoldedName_.value((name + QLatin1String(extension)).toCaseFolded()))
            paths << folder.filePath(file);
    return paths;
}

void PhotoFolderListing::added(const QString& fileName)
{
    QStringList& names = byFoldedName_[fileName.toCaseFolded()];
    if (!names.contains(fileName))
        names << fileName;
}

void PhotoFolderListing::removed(const QString& fileName)
{
    const auto it = byFoldedName_.find(fileName.toCaseFolded());
    // Removes only the exact name. An emptied bucket stays in the hash and gives no paths.
    if (it != byFoldedName_.end())
        it->removeAll(fileName);
}

bool photoNameInUse(Connection& db, const QString& name)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM tblanggota WHERE replace(NIS, '/', '-') = ? COLLATE NOCASE"),
                     {name})
               .toInt()
        > 0;
}

bool deleteStudentPhotos(Connection& db, const QString& nis, QString* error)
{
    // A number that can have no photo file has nothing to delete, so this counts as success.
    if (photoNameProblem(nis) != PhotoNameProblem::None)
        return true;
    const QString name = studentPhotoName(nis);
    try {
        // When another student still maps to the name, the files are kept and true is returned.
        if (photoNameInUse(db, name))
            return true;
    } catch (const DbError& e) {
        qCWarning(lcRegister) << "photo files of" << nis << "kept, the check of other students failed:" << e.text();
        // When the check fails, no file is deleted, because without it the files might still
        // belong to another student.
        return fail(error, databaseErrorText(e));
    }
    bool ok = true;
    for (const QString& file : photoFilesOfName(name)) {
        QFile photo(file);
        if (!photo.remove()) {
            qCWarning(lcRegister) << "photo file cannot be deleted:" << file << photo.errorString();
            ok = fail(error, QStringLiteral("File %1 tidak dapat dihapus.").arg(QDir::toNativeSeparators(file)));
        }
    }
    return ok;
}

} // namespace lumadex
