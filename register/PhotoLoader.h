#pragma once
// The photo a window shows, decoded off the window's thread: a camera photo
// takes a good part of a second to decode, and a window that decoded on its
// own thread at every step through a list would stay busy long after the
// operator stopped. One photo is decoded at a time in the whole program
// (its memory does not grow with the machine's cores), and of the photos
// asked for while one is decoded only the newest is decoded next; the
// others are never decoded. The photo decoded last is kept: asked for again
// while its files are unchanged, it is not decoded again.

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

template <typename T>
class QFutureWatcher;

namespace lumadex {

// What a photo is decoded from: the files tried in order (the first that
// decodes is shown), each as it was on the disk when asked for, and the size
// it is decoded at least at. Equal sources show the same picture.
struct PhotoSource {
    struct File {
        QString path;
        qint64 bytes = -1;  // -1: missing
        QDateTime modified; // to the millisecond
        bool operator==(const File& other) const
        {
            return path == other.path && bytes == other.bytes && modified == other.modified;
        }
    };
    QList<File> files;
    QSize atLeast;

    bool operator==(const PhotoSource& other) const { return files == other.files && atLeast == other.atLeast; }
    bool operator!=(const PhotoSource& other) const { return !(*this == other); }
};

// The files `paths` as they are on the disk now.
PhotoSource photoSourceOf(const QStringList& paths, QSize atLeast);
// A student's photo files (studentPhotoFiles), then the placeholder.
PhotoSource studentPhotoSource(const QString& nis, QSize atLeast);
PhotoSource placeholderPhotoSource(QSize atLeast);
// The first of the source's files that decodes, at a reduced size that still
// covers atLeast; a null image when none decodes (each failure logged).
// Safe on any thread.
QImage decodePhotoSource(const PhotoSource& source);

class PhotoLoader : public QObject {
    Q_OBJECT
public:
    using Decoder = std::function<QImage(const PhotoSource&)>;
    // `decoder` runs on another thread and may outlive the loader.
    explicit PhotoLoader(QObject* parent = nullptr, Decoder decoder = decodePhotoSource);
    ~PhotoLoader() override;

    // Asks for the picture of `source`, to be shown in place of the picture
    // handed over before. When it is the picture decoded last, it is handed
    // over at once (nothing at all when it is still shown); else an empty
    // picture is handed over at once (unless one already is) and the
    // picture when it is decoded. A request made while a decode runs waits
    // for its end and replaces any request waiting; a decode whose picture
    // is no longer asked for when it ends hands over nothing.
    void request(const PhotoSource& source);
    // The window shows another picture (or none) now: no request waits and
    // a decode running hands over nothing.
    void forget();
    // While held, a decode that ends starts no other (the window is about
    // to show another picture, or not); let go, the picture asked for last
    // is decoded if it still waits.
    void hold(bool held);
    // Whether the picture asked for last is not handed over yet.
    bool pending() const;
    // Whether a decode runs (its picture asked for or not).
    bool decoding() const { return running_.has_value(); }
    // How many decodes were started.
    int decodesStarted() const { return decodes_; }

signals:
    // What to show: the picture asked for last (null when no file
    // decodes), or null while it is decoded.
    void pictureChanged(const QImage& picture);

private:
    void start(const PhotoSource& source);
    void finished();

    Decoder decoder_;
    QFutureWatcher<QImage>* watcher_ = nullptr;
    std::optional<PhotoSource> wanted_;  // asked for last
    std::optional<PhotoSource> running_; // being decoded
    // The picture decoded last and its source; whether it is shown now.
    std::optional<PhotoSource> lastSource_;
    QImage lastPicture_;
    bool showing_ = false;
    bool held_ = false;
    int decodes_ = 0;
};

} // namespace lumadex
