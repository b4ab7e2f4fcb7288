#include "platform/report/ReadAhead.h"

#include <QFileInfo>

namespace lumadex::report {

PictureReadAhead::Result PictureReadAhead::read(const Request& request)
{
    Result r;
    for (int i = 0; i < request.files.size(); ++i) {
        const QString& path = request.files.at(i);
        if (!QFileInfo(path).isFile())
            continue;
        ++r.filesRead;
        // The decoding's share is kept until the printed copy is made.
        PixelBudget::Share share;
        const QImage img = readPicture(path, request.readSize, &share);
        if (!img.isNull()) {
            r.file = i;
            r.picture = Picture::fromFile(path, request.readSize, img, request.box).keptIn(request.store);
            break;
        }
    }
    return r;
}

void PictureReadAhead::ask(const Request& request)
{
    tasks_.emplace_back([request] { return read(request); });
    tasks_.back().start();
}

PictureReadAhead::Result PictureReadAhead::take()
{
    // Taken off first: a wait that the operator gives up leaves no answer
    // behind for the next card.
    Task<Result> task = std::move(tasks_.front());
    tasks_.pop_front();
    return task.get();
}

} // namespace lumadex::report
