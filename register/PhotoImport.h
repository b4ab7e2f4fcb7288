#pragma once
// The photo import: every .jpg, .jpeg and .png file directly inside a folder
// becomes a photo file in photos/ under its own name, its extension made
// ".jpg" (for .jpg and .jpeg) or ".png", whatever its letter case. The name
// decides whose photo it is; the database is not read.
//
// Pictures are decoded, encoded again (JPEG at quality 90, PNG as is) and
// staged in photos/ on worker threads, several at a time (as many as the
// budget of decoded pixels holds, kImportPixelBudget), but renamed into
// place in the folder's order, one after the other on the thread that runs
// the import: a failed picture
// stops the import exactly where handling one file at a time would, and a
// name that two files give ("X.jpeg", "X.jpg") ends with the one listed
// later. Each photo is written as the entry window writes one (a temporary
// file renamed into place; the student's photo files of the other
// extension or letter case go), so the imported photo is the one shown.

#include "platform/PictureFile.h"
#include "register/StudentPhoto.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace lumadex {

// One picture file of the folder and the photo it becomes.
struct PhotoImportFile {
    QString source;   // full path
    QString name;     // the photo's name without extension (a student number)
    PhotoFormat format = PhotoFormat::Jpeg;
};

// The photo a file name gives: its name without the extension and the
// format, or nothing for a file of another type ("d.gif", "e",
// "f.jpg.bak").
std::optional<PhotoImportFile> photoImportTarget(const QString& fileName);

struct PhotoImportPlan {
    std::vector<PhotoImportFile> files; // in the folder's order (by name, letter case ignored)
    QStringList unsafe;                 // files passed over, with the reason: their names cannot name a photo
};

// Lists the folder: files only, not hidden ones (names starting with "."),
// no sub-folders. False with the reason in *error when the folder does not
// exist or cannot be read.
bool planPhotoImport(const QString& folder, PhotoImportPlan* plan, QString* error);

// The decoded pixels the import holds at once, in bytes: four 45-megapixel
// photos (182 MB each as decoded), two that are turned upright (held twice
// for a moment) or progressive (their decoder holds 136 MB of coefficients
// beside), and any number of small ones. A picture larger than the whole
// budget is decoded alone; one whose size the reader tells only by
// decoding it (a GIF, an icon) takes the whole budget.
inline constexpr qint64 kImportPixelBudget = qint64(768) * 1024 * 1024;

// A picture file decoded (upright) within its share of `budget`, encoded for
// its photo file and staged in photos/ (stageStudentPhoto); any thread. On
// failure nothing is staged and error says why.
struct PreparedPhoto {
    QString staged;
    QString error;
};
PreparedPhoto preparePhoto(const PhotoImportFile& file, PixelBudget* budget = nullptr);

// One run of the import over a plan. start() returns at once; the run goes
// on in the event loop and ends with finished().
class PhotoImportRun : public QObject {
    Q_OBJECT
public:
    // askContinue is asked, on the run's thread, about each photo that
    // cannot be read or written (with the reason); false stops the import.
    PhotoImportRun(PhotoImportPlan plan, std::function<bool(const QString& reason)> askContinue,
                   QObject* parent = nullptr);
    ~PhotoImportRun() override;

    void start();
    // Stops: no further photo is written.
    void cancel();

    int total() const { return int(plan_.files.size()); }
    int done() const { return nextToWrite_; }
    int written() const { return written_; }
    bool running() const { return started_ && !ended_; }
    // Ended by a No to askContinue, or by cancel().
    bool stopped() const { return stopped_; }
    bool cancelled() const { return cancelled_; }
    // The files not imported (failed, then unsafe names), one line each.
    QStringList notImported() const { return failed_ + plan_.unsafe; }

signals:
    void progressed(int done, int total);
    void finished();

private:
    void launchMore();
    void writeReady();
    void end();
    // Waits for the pictures still being prepared and removes what they staged.
    void discardInFlight();

    PhotoImportPlan plan_;
    std::function<bool(const QString&)> askContinue_;
    std::unique_ptr<PhotoFolderListing> listing_;
    std::map<int, QFutureWatcher<PreparedPhoto>*> inFlight_;
    int nextToLaunch_ = 0;
    int nextToWrite_ = 0;
    int written_ = 0;
    int maxInFlight_ = 4;
    PixelBudget budget_;
    bool started_ = false;
    bool writing_ = false;
    bool stopped_ = false;
    bool cancelled_ = false;
    bool ended_ = false;
    QStringList failed_;
};

} // namespace lumadex
