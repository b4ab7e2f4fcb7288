#pragma once
// The pictures of one print as they print, kept in a file of the print's
// own, so that the pages of a print that is shown and then written or
// printed take every student's photo from there and never read its file
// again. A picture is kept in the form the PDF stores it in (a JPEG of the
// PDF's quality for an opaque picture, else a PNG), so a print of
// thousands of cards keeps about what its PDF holds, on the disk, not in
// memory.
//
// The file has no name in the file system: it goes with the store, and a
// program that is killed leaves nothing behind. Safe on any thread: the
// engine's workers keep and read pictures at the same time.

#include <QImage>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace lumadex::report {

class PictureStore {
public:
    PictureStore();
    ~PictureStore();
    PictureStore(const PictureStore&) = delete;
    PictureStore& operator=(const PictureStore&) = delete;

    // Where a picture is kept.
    struct Place {
        qint64 offset = 0;
        qint64 length = 0;
    };

    // Keeps `picture`; nothing when it cannot be kept (no room for the
    // file, the folder for temporary files not writable: logged), and the
    // caller then reads the picture from its own file again when it is
    // drawn.
    std::optional<Place> keep(const QImage& picture);
    // The picture kept at `place`; a null image when it can no longer be
    // read (logged).
    QImage read(const Place& place) const;

    // Pictures kept (for checks).
    int kept() const { return kept_.load(); }

private:
    // The file, opened at the first picture kept: its descriptor, or -1.
    int file();

    std::mutex opening_;
    std::atomic<int> fd_{-1};
    // The file could not be made, or a write was refused (a full disk):
    // nothing more is kept.
    std::atomic<bool> unwritable_{false};
    std::atomic<qint64> end_{0};
    std::atomic<int> kept_{0};
};

using PictureStorePtr = std::shared_ptr<PictureStore>;

} // namespace lumadex::report
