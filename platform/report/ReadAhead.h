#pragma once
// Pictures for the bands to come, read and decoded on the engine's workers a
// bounded number of bands ahead of the formatting, which takes them in the
// order it asked for them. A worker gets only a copy of its request (file
// names and a size), never the report or its controls, and does what reading
// the picture at the band itself would do, so the results are the same.

#include "platform/report/Pictures.h"
#include "platform/report/Workers.h"

#include <QSize>
#include <QStringList>

#include <deque>

namespace lumadex::report {

class PictureReadAhead {
public:
    // Files tried in order, the first that decodes wins, each read with
    // readPicture(file, readSize). A file that does not exist is not read.
    // With a valid `box` the picture is also scaled to print into a box of
    // that many pixels (see Picture::fromFile), and with a `store` also
    // kept there as it prints (see Picture::keptIn).
    struct Request {
        QStringList files;
        QSize readSize;
        QSize box;
        PictureStorePtr store;
    };
    struct Result {
        int file = -1;      // the file that decoded; -1 none
        int filesRead = 0;  // files read (decoded or not)
        Picture picture;    // that file, held as its file (null when none)
    };

    // Does a request here and now.
    static Result read(const Request& request);

    // Asks for a request; a worker starts on it.
    void ask(const Request& request);
    // The oldest request not taken yet, done here when no worker took it up
    // yet, else waited for (see Task::get). Must not be called when nothing
    // is asked.
    Result take();
    int asked() const { return int(tasks_.size()); }
    // Forgets every request (waits for those that a worker is doing).
    void clear() { tasks_.clear(); }

private:
    std::deque<Task<Result>> tasks_;
};

} // namespace lumadex::report
