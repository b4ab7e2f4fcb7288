#include "platform/report/PictureStore.h"

#include "platform/Logging.h"
#include "platform/StagingFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace lumadex::report {

namespace {

// The quality the PDF writer stores an opaque picture with.
constexpr int kPdfJpegQuality = 94;

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The print's pictures where the folder for temporary files has no files
// without names: a file of this name, taken away at once.
const OwnFilePattern kPicturesPattern{QLatin1String("lumadex-print-"), QLatin1String("")};

// A new file without a name in the folder for temporary files: -1 when none
// can be made (errno set).
int picturesFile()
{
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    removeUnlockedFiles(folder, kPicturesPattern, lcFiles(), "unfinished print files");
    int code = 0;
    const int fd = namelessFile(folder, kPicturesPattern, &code);
    if (fd < 0)
        errno = code;
    return fd;
}

} // namespace

PictureStore::PictureStore() = default;

PictureStore::~PictureStore()
{
    const int fd = fd_.load();
    if (fd >= 0)
        ::close(fd);
}

int PictureStore::file()
{
    int fd = fd_.load();
    if (fd >= 0)
        return fd;
    std::lock_guard<std::mutex> lock(opening_);
    fd = fd_.load();
    if (fd >= 0 || unwritable_.load())
        return fd;
    fd = picturesFile();
    if (fd < 0) {
        // Read before anything else can change it.
        const int error = errno;
        unwritable_.store(true);
        qCWarning(lcReport) << "the print's pictures cannot be kept in" << QDir::tempPath() << ":"
                            << systemReason(error) << "- they are read from their files again when drawn";
        return -1;
    }
    fd_.store(fd);
    return fd;
}

std::optional<PictureStore::Place> PictureStore::keep(const QImage& picture)
{
    if (picture.isNull() || unwritable_.load())
        return std::nullopt;
    const int fd = file();
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        const bool opaque = picture.format() == QImage::Format_RGB32;
        QImageWriter writer(&buffer, opaque ? "jpeg" : "png");
        if (opaque)
            writer.setQuality(kPdfJpegQuality);
        if (!writer.write(picture)) {
            qCWarning(lcReport) << "a picture of the print cannot be kept:" << writer.errorString();
            return std::nullopt;
        }
    }
    Place place;
    place.length = bytes.size();
    place.offset = end_.fetch_add(place.length);
    qint64 written = 0;
    while (written < place.length) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + written, size_t(place.length - written),
                                   off_t(place.offset + written));
        const int error = n < 0 ? errno : 0;
        if (error == EINTR)
            continue;
        if (n <= 0) {
            // A disk that is full stays full: no picture more is kept, and
            // this is told once.
            if (!unwritable_.exchange(true))
                qCWarning(lcReport) << "the print's pictures cannot be kept in" << QDir::tempPath() << ":"
                                    << (error ? systemReason(error) : QStringLiteral("nothing written"))
                                    << "- those not kept are read from their files again when drawn";
            return std::nullopt;
        }
        written += n;
    }
    kept_.fetch_add(1);
    return place;
}

QImage PictureStore::read(const Place& place) const
{
    const int fd = fd_.load();
    if (fd < 0 || place.length <= 0)
        return QImage();
    QByteArray bytes(place.length, Qt::Uninitialized);
    qint64 got = 0;
    while (got < place.length) {
        const ssize_t n = ::pread(fd, bytes.data() + got, size_t(place.length - got), off_t(place.offset + got));
        const int error = n < 0 ? errno : 0;
        if (error == EINTR)
            continue;
        if (n <= 0) {
            qCWarning(lcReport) << "a kept picture of the print cannot be read:"
                                << (error ? systemReason(error) : QStringLiteral("the file ends before it"));
            return QImage();
        }
        got += n;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Told by its first bytes: a JPEG or a PNG of ours.
    QImageReader reader(&buffer, bytes.startsWith("\xFF\xD8") ? QByteArray("jpeg") : QByteArray("png"));
    QImage picture = reader.read();
    if (picture.isNull())
        qCWarning(lcReport) << "a kept picture of the print cannot be read:" << reader.errorString();
    return picture;
}

} // namespace lumadex::report
