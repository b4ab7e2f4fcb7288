/*
 * Turns a folder of pictures into student photos. planPhotoImport lists and filters the folder's
 * files, and preparePhoto decodes, re-encodes and stages one picture on a worker thread.
 * PhotoImportRun keeps several preparations going, keyed by their index in the plan, but
 * writeReady places them strictly in plan order. A failure goes to askContinue_, and a No stops
 * the run; end and the destructor remove whatever was staged but not placed.
 */
#include "register/PhotoImport.h"

#include "platform/PictureFile.h"
#include "register/RegisterLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace lumadex {

std::optional<PhotoImportFile> photoImportTarget(const QString& fileName)
{
    // The last dot decides the extension, so "f.jpg.bak" gives ".bak" and is refused, "a.b.jpg"
    // names the photo "a.b", and a name with no dot is refused.
    const int dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return std::nullopt;
    // The extension is compared in lower case, so "123.JPG" gives the name "123" and the format
    // Jpeg.
    const QString extension = fileName.mid(dot).toLower();
    PhotoImportFile file;
    if (extension == QLatin1String(".jpg") || extension == QLatin1String(".jpeg"))
        file.format = PhotoFormat::Jpeg;
    else if (extension == QLatin1String(".png"))
        file.format = PhotoFormat::Png;
    else
        return std::nullopt;
    file.name = fileName.left(dot);
    return file;
}

bool planPhotoImport(const QString& folder, PhotoImportPlan* plan, QString* error)
{
    const QString shown = QDir::toNativeSeparators(folder);
    const QFileInfo info(folder);
    QString reason;
    if (!info.exists())
        reason = QStringLiteral("Folder \"%1\" tidak ditemukan.").arg(shown);
    else if (!info.isDir())
        reason = QStringLiteral("\"%1\" bukan sebuah folder.").arg(shown);
    else if (!info.isReadable() || !info.isExecutable())
        reason = QStringLiteral("Folder \"%1\" tidak dapat dibaca: akses ditolak.").arg(shown);
    if (!reason.isEmpty()) {
        if (error)
            *error = reason;
        return false;
    }
    *plan = PhotoImportPlan();
    // Files only, hidden ones ("._A.jpg") passed over, in name order.
    const QDir dir(folder);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        std::optional<PhotoImportFile> file = photoImportTarget(entry.fileName());
        if (!file)
            continue;
        const PhotoNameProblem problem = photoNameProblem(file->name);
        if (problem != PhotoNameProblem::None) {
            plan->unsafe << QStringLiteral("%1: nama file %2").arg(entry.fileName(), photoNameProblemText(problem));
            continue;
        }
        file->source = entry.filePath();
        plan->files.push_back(std::move(*file));
    }
    return true;
}

PreparedPhoto preparePhoto(const PhotoImportFile& file, PixelBudget* budget)
{
    PreparedPhoto prepared;
    PictureReading reading;
    reading.upright = true;
    reading.budget = budget;
    // The share covers the picture as it is written too.
    reading.heldBeside = [target = file.format](QSize size, QImage::Format format) {
        return photoEncodingBytes(size, format, target);
    };
    DecodedPicture decoded = readPictureFile(file.source, reading);
    if (decoded.image.isNull()) {
        prepared.error = unreadablePictureText(file.source, decoded.reason);
        return prepared;
    }
    // Handed over, so that it is put on white in its own pixels.
    const QByteArray encoded = encodeStudentPhoto(std::move(decoded.image), file.format, &prepared.error);
    decoded = DecodedPicture(); // the pixels, and their share of the budget, go
    if (!encoded.isEmpty())
        prepared.staged = stageStudentPhoto(encoded, &prepared.error);
    return prepared;
}

// ---- One run ---------------------------------------------------------------------------

PhotoImportRun::PhotoImportRun(PhotoImportPlan plan, std::function<bool(const QString& reason)> askContinue,
                               QObject* parent)
    : QObject(parent)
    , plan_(std::move(plan))
    , askContinue_(std::move(askContinue))
    , maxInFlight_(std::max(2, 2 * QThread::idealThreadCount()))
    , budget_(kImportPixelBudget)
{
}

PhotoImportRun::~PhotoImportRun()
{
    discardInFlight();
}

void PhotoImportRun::start()
{
    if (started_)
        return;
    started_ = true;
    // What an import cut short left behind goes before this one lists photos/.
    sweepPhotoStaging();
    listing_ = std::make_unique<PhotoFolderListing>();
    launchMore();
    // With no files no watcher will ever finish and call end, so end is queued to run from the
    // event loop, after start has returned and the caller's connections to finished are in place.
    if (plan_.files.empty())
        QMetaObject::invokeMethod(this, &PhotoImportRun::end, Qt::QueuedConnection);
}

void PhotoImportRun::cancel()
{
    if (!running())
        return;
    stopped_ = true;
    cancelled_ = true;
    // While writeReady is inside its loop (for instance waiting on askContinue_), ending here
    // would discard watchers it still uses; it sees stopped_ instead and calls end itself when its
    // loop exits.
    if (!writing_)
        end();
}

void PhotoImportRun::launchMore()
{
    // Launches in plan order until maxInFlight_ pictures are under way: at least 2, otherwise
    // twice the ideal thread count (8 on four cores). Each watcher's finished signal calls
    // writeReady.
    while (!stopped_ && int(inFlight_.size()) < maxInFlight_ && nextToLaunch_ < total()) {
        auto* watcher = new QFutureWatcher<PreparedPhoto>(this);
        connect(watcher, &QFutureWatcher<PreparedPhoto>::finished, this, &PhotoImportRun::writeReady);
        inFlight_[nextToLaunch_] = watcher;
        watcher->setFuture(QtConcurrent::run(preparePhoto, plan_.files[std::size_t(nextToLaunch_)], &budget_));
        ++nextToLaunch_;
    }
}

void PhotoImportRun::writeReady()
{
    // The question about a failed photo runs an event loop, in which more
    // pictures get ready: they wait for the loop below.
    if (writing_ || ended_)
        return;
    writing_ = true;
    while (!stopped_ && nextToWrite_ < total()) {
        const auto it = inFlight_.find(nextToWrite_);
        // Only the next picture in plan order may be written. If it has not finished, the loop
        // stops and that watcher's own finished signal resumes it, even when later pictures are
        // already done.
        if (it == inFlight_.end() || !it->second->isFinished())
            break;
        const PreparedPhoto prepared = it->second->result();
        it->second->deleteLater();
        inFlight_.erase(it);
        const PhotoImportFile& file = plan_.files[std::size_t(nextToWrite_)];
        ++nextToWrite_;

        QString error = prepared.error;
        if (error.isEmpty() && placeStudentPhoto(file.name, prepared.staged, file.format, &error, listing_.get()))
            ++written_;
        emit progressed(nextToWrite_, total());
        if (!error.isEmpty()) {
            qCWarning(lcRegister) << "photo import:" << file.source << "not imported:" << error;
            // A line naming the file once.
            QString line = QString(error).replace(QLatin1Char('\n'), QLatin1Char(' '));
            if (!line.contains(QDir::toNativeSeparators(file.source)))
                line = QFileInfo(file.source).fileName() + QStringLiteral(": ") + line;
            failed_ << line;
            if (!askContinue_ || !askContinue_(error)) {
                stopped_ = true;
                break;
            }
        }
        launchMore();
    }
    writing_ = false;
    // The run ends when it is stopped or when every planned picture has been handled; otherwise
    // the next finished watcher calls writeReady again.
    if (stopped_ || nextToWrite_ == total())
        end();
}

void PhotoImportRun::end()
{
    // end can be reached from cancel, from writeReady and from the queued call in start; only the
    // first call emits finished.
    if (ended_)
        return;
    ended_ = true;
    discardInFlight();
    emit finished();
}

void PhotoImportRun::discardInFlight()
{
    // At most a few pictures per core are under way, each for a moment (a
    // picture waiting for its share of the budget gets it as the others end).
    for (auto& [index, watcher] : inFlight_) {
        // Disconnecting first keeps a watcher that finishes during the wait from calling
        // writeReady.
        watcher->disconnect(this);
        watcher->waitForFinished();
        const QString staged = watcher->result().staged;
        // A picture that was prepared but never placed would leave its staged file in photos/, so
        // that file is removed here.
        if (!staged.isEmpty())
            QFile::remove(staged);
        watcher->deleteLater();
    }
    inFlight_.clear();
}

} // namespace lumadex
