#include "register/StudentPhoto.h"

#include "cardreport/PrintPictures.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "platform/FileLookup.h"
#include "platform/report/Pictures.h"
#include "register/RegisterLog.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcRegister, "lumadex.register")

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

QImage loadPlaceholderPhoto(QSize atLeast)
{
    return report::readPicture(placeholderPhotoPath(), atLeast);
}

QImage loadStudentPhoto(const QString& nis, QSize atLeast)
{
    for (const QString& path : studentPhotoFiles(nis)) {
        const QImage img = report::readPicture(path, atLeast);
        if (!img.isNull())
            return img;
        qCWarning(lcRegister) << "photo file cannot be read:" << path;
    }
    return loadPlaceholderPhoto(atLeast);
}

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
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QByteArray format = reader.format().toLower();
    if (!reader.read(&chosen.picture)) {
        chosen.error = QStringLiteral("File \"%1\" bukan gambar yang dapat dibuka.\n%2")
                           .arg(shown, reader.errorString());
        chosen.picture = QImage();
        return chosen;
    }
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

// A picture with transparency on white, for a JPEG file.
QImage flattened(const QImage& picture)
{
    if (!picture.hasAlphaChannel())
        return picture;
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter p(&flat);
    p.drawImage(0, 0, picture);
    return flat;
}

// The student's photo files of both extensions in any letter case.
QStringList photoFilesOfName(const QString& name)
{
    const QString folder = photosFolder();
    return filesNamedIgnoringCase(folder, name + QStringLiteral(".png"))
        + filesNamedIgnoringCase(folder, name + QStringLiteral(".jpg"));
}

} // namespace

QByteArray encodeStudentPhoto(const QImage& picture, PhotoFormat format, QString* error)
{
    if (picture.isNull()) {
        fail(error, QStringLiteral("Foto tidak disimpan: tidak ada gambar."));
        return QByteArray();
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format == PhotoFormat::Png ? "png" : "jpeg");
    if (format == PhotoFormat::Jpeg)
        writer.setQuality(90);
    if (!writer.write(format == PhotoFormat::Jpeg ? flattened(picture) : picture)) {
        fail(error, QStringLiteral("Foto tidak dapat disimpan.\n%1").arg(writer.errorString()));
        return QByteArray();
    }
    return bytes;
}

bool writeStudentPhoto(const QString& nis, const QImage& picture, PhotoFormat format, QString* error)
{
    if (photoNameProblem(nis) != PhotoNameProblem::None)
        return writeStudentPhotoFile(nis, QByteArray(), format, error);
    const QByteArray encoded = encodeStudentPhoto(picture, format, error);
    if (encoded.isEmpty())
        return false;
    return writeStudentPhotoFile(nis, encoded, format, error);
}

bool writeStudentPhotoFile(const QString& nis, const QByteArray& encoded, PhotoFormat format, QString* error)
{
    const PhotoNameProblem problem = photoNameProblem(nis);
    if (problem != PhotoNameProblem::None)
        return fail(error,
                    QStringLiteral("Foto tidak disimpan: nomor \"%1\" %2, sehingga tidak dapat dijadikan nama file foto.")
                        .arg(nis, photoNameProblemText(problem)));
    if (encoded.isEmpty())
        return fail(error, QStringLiteral("Foto tidak disimpan: tidak ada gambar."));

    const QString folder = photosFolder();
    if (!QDir().mkpath(folder))
        return fail(error, QStringLiteral("Foto tidak disimpan: folder %1 tidak dapat dibuat.")
                               .arg(QDir::toNativeSeparators(folder)));

    const QString path = studentPhotoPath(nis, photoExtension(format));
    if (QFileInfo(path).absolutePath() != QFileInfo(folder).absoluteFilePath())
        return fail(error, QStringLiteral("Foto tidak disimpan: nama file \"%1\" tidak sah.").arg(path));
    const auto failed = [&](const QString& reason) {
        return fail(error, QStringLiteral("Foto tidak dapat disimpan ke %1.\n%2")
                               .arg(QDir::toNativeSeparators(path), reason));
    };
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return failed(out.errorString());
    if (out.write(encoded) != encoded.size()) {
        const QString why = out.errorString();
        out.cancelWriting();
        return failed(why);
    }
    if (!out.commit())
        return failed(out.errorString());

    // The student's other photo files would win the lookup or linger.
    bool ok = true;
    const QString written = QFileInfo(path).fileName();
    for (const QString& other : photoFilesOfName(studentPhotoName(nis))) {
        if (QFileInfo(other).fileName() == written)
            continue;
        if (!QFile::remove(other)) {
            qCWarning(lcRegister) << "old photo file cannot be removed:" << other;
            ok = fail(error, QStringLiteral("Foto baru tersimpan, tetapi foto lama %1 tidak dapat dihapus.")
                                 .arg(QDir::toNativeSeparators(other)));
        }
    }
    return ok;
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
    if (photoNameProblem(nis) != PhotoNameProblem::None)
        return true;
    const QString name = studentPhotoName(nis);
    try {
        if (photoNameInUse(db, name))
            return true;
    } catch (const DbError& e) {
        qCWarning(lcRegister) << "photo files of" << nis << "kept, the check of other students failed:" << e.text();
        return fail(error, e.text());
    }
    bool ok = true;
    for (const QString& file : photoFilesOfName(name)) {
        if (!QFile::remove(file)) {
            qCWarning(lcRegister) << "photo file cannot be deleted:" << file;
            ok = fail(error, QStringLiteral("File %1 tidak dapat dihapus.").arg(QDir::toNativeSeparators(file)));
        }
    }
    return ok;
}

} // namespace lumadex
