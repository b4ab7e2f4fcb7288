#include "platform/PictureFile.h"

#include <QDir>
#include <QIODevice>
#include <QImageReader>

namespace lumadex {

QString unreadablePictureText(const QString& path, const QString& readerText)
{
    return QStringLiteral("File \"%1\" bukan gambar yang dapat dibuka.\n%2")
        .arg(QDir::toNativeSeparators(path), readerText);
}

QString cutShortPictureReason()
{
    return QStringLiteral("Gambar terpotong: datanya berakhir sebelum gambar utuh.");
}

namespace {

// Hands the decoder the bytes of another device, one read of the decoder's
// to one read of that device: opened unbuffered, so no read-ahead of
// QIODevice's own asks past the end on the decoder's behalf. Not a QBuffer,
// whose whole data Qt's JPEG reader would take directly, unseen.
class EndWatchingDevice : public QIODevice {
public:
    explicit EndWatchingDevice(QIODevice* source)
        : source_(source)
    {
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return source_->size(); }

    bool seek(qint64 pos) override
    {
        return QIODevice::seek(pos) && source_->seek(pos);
    }

    // From now on, note the reads past the end (the format's detection peeks
    // at a short file's end before).
    void startWatching()
    {
        askedPastEnd_ = false;
        readError_.clear();
    }

    bool askedPastEnd() const { return askedPastEnd_; }
    const QString& readError() const { return readError_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = source_->read(data, maxSize);
        if (n < 0 && readError_.isEmpty())
            readError_ = source_->errorString();
        else if (n == 0 && maxSize > 0)
            askedPastEnd_ = true;
        return n;
    }

    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice* source_;
    bool askedPastEnd_ = false;
    QString readError_;
};

} // namespace

DecodedPicture decodeWholePicture(QIODevice* source, bool upright)
{
    DecodedPicture out;
    EndWatchingDevice device(source);
    device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(upright);
    out.format = reader.format().toLower();
    device.startWatching();
    const bool read = reader.read(&out.image);
    if (!device.readError().isEmpty()) {
        out.reason = device.readError();
    } else if (device.askedPastEnd() && (out.format == "jpeg" || out.format == "png")) {
        out.reason = cutShortPictureReason();
    } else if (!read) {
        out.reason = reader.errorString();
    } else {
        return out;
    }
    out.image = QImage();
    return out;
}

} // namespace lumadex
