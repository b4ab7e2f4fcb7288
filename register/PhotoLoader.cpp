/*
 * Builds photo sources from the files on disk, decodes them, and runs PhotoLoader's queue of
 * decodes. request stores the source asked for in wanted_. start sends it to the pool's single
 * thread and records it in running_. finished compares the decode that ended with wanted_: it
 * either caches the picture in lastSource_ and lastPicture_ and hands it over, or starts the
 * newest waiting source unless the loader is held. showing_ says whether the picture handed over
 * is the one asked for, so pending() means wanted_ is set and showing_ is false.
 */
#include "register/PhotoLoader.h"

#include "platform/report/Pictures.h"
#include "register/RegisterLog.h"
#include "register/StudentPhoto.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace lumadex {

PhotoSource photoSourceOf(const QStringList& paths, QSize atLeast)
{
    PhotoSource source;
    source.atLeast = atLeast;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        PhotoSource::File file;
        file.path = path;
        // A missing file keeps bytes -1 and a null time, so a source built before the file appears
        // compares unequal to one built after.
        if (info.exists()) {
            file.bytes = info.size();
            file.modified = info.lastModified();
        }
        source.files << file;
    }
    return source;
}

PhotoSource studentPhotoSource(const QString& nis, QSize atLeast)
{
    // The placeholder comes last, so it is decoded only when none of the student's files exists or
    // decodes.
    return photoSourceOf(studentPhotoFiles(nis) << placeholderPhotoPath(), atLeast);
}

PhotoSource placeholderPhotoSource(QSize atLeast)
{
    return photoSourceOf({placeholderPhotoPath()}, atLeast);
}

QImage decodePhotoSource(const PhotoSource& source)
{
    for (const PhotoSource::File& file : source.files) {
        // A file that was missing when the source was built is skipped without being read.
        if (file.bytes < 0)
            continue;
        const QImage picture = report::readPicture(file.path, source.atLeast);
        if (!picture.isNull())
            return picture;
        qCWarning(lcRegister) << "photo file cannot be read:" << file.path;
    }
    return QImage();
}

namespace {

// The one thread photos are decoded on, ended with the program.
QThreadPool* photoThread()
{
    // A QPointer, so once the application object has deleted the pool a later call builds a new
    // one instead of using a dangling pointer; with one thread, decodes from every loader run one
    // after another.
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(1);
    }
    return pool;
}

} // namespace

PhotoLoader::PhotoLoader(QObject* parent, Decoder decoder)
    : QObject(parent), decoder_(std::move(decoder)), watcher_(new QFutureWatcher<QImage>(this))
{
    // finished runs on the loader's thread when the watched decode ends.
    connect(watcher_, &QFutureWatcher<QImage>::finished, this, &PhotoLoader::finished);
}

// A decode still running goes on alone: it holds nothing of the loader's,
// and its picture is dropped with its future.
PhotoLoader::~PhotoLoader() = default;

void PhotoLoader::request(const PhotoSource& source)
{
    wanted_ = source;
    // Example: A is decoded and shown, then B is asked for (an empty picture goes out and B
    // starts), then A again before B ends. A is handed over at once from the cache, and when B
    // ends it is no longer wanted, so nothing follows.
    if (lastSource_ && *lastSource_ == source) {
        if (!showing_) {
            showing_ = true;
            emit pictureChanged(lastPicture_);
        }
        return;
    }
    // The empty picture goes out only once, because showing_ stays false until a picture is handed
    // over again.
    if (showing_) {
        showing_ = false;
        emit pictureChanged(QImage());
    }
    // While a decode runs or the loader is held, the request only waits in wanted_, and a later
    // request overwrites it, so requests in between are never decoded.
    if (!running_ && !held_)
        start(source);
}

void PhotoLoader::hold(bool held)
{
    held_ = held;
    if (!held_ && !running_ && pending())
        start(*wanted_);
}

void PhotoLoader::forget()
{
    // With wanted_ cleared, finished neither shows the running decode's picture nor starts
    // another.
    wanted_.reset();
    showing_ = false;
}

bool PhotoLoader::pending() const
{
    return wanted_ && !showing_;
}

void PhotoLoader::start(const PhotoSource& source)
{
    running_ = source;
    ++decodes_;
    // The lambda holds copies of the decoder and the source, not the loader. start is reached only
    // when no decode runs, so setFuture never replaces a running one.
    watcher_->setFuture(QtConcurrent::run(photoThread(), [decoder = decoder_, source] { return decoder(source); }));
}

void PhotoLoader::finished()
{
    // running_ is cleared first so that start can run again from here; a picture no longer wanted
    // is neither cached nor handed over.
    const PhotoSource done = *running_;
    running_.reset();
    if (wanted_ && *wanted_ == done) {
        lastSource_ = done;
        lastPicture_ = watcher_->result();
        showing_ = true;
        emit pictureChanged(lastPicture_);
        return;
    }
    if (pending() && !held_)
        start(*wanted_);
}

} // namespace lumadex
