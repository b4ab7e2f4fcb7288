/*
 * Caches the pictures a print needs and feeds photos through the workers' read-ahead queue. Card
 * pictures and placeholders are decoded once per file and pixel size, cached by that key, and the
 * same image is returned on later calls. readAhead() records each number and size in asked_ in
 * step with the request it gives ahead_. photo() takes the front answer when it matches, or else
 * drops the whole queue and asks again. decodes_ counts every file read, and clear() resets
 * everything between prints.
 */
#include "cardreport/PrintPictures.h"

#include "platform/AppPaths.h"
#include "platform/FileLookup.h"
#include "platform/report/Workers.h"

#include <QDir>

namespace lumadex {

void PrintPictures::clear()
{
    ahead_.clear();
    asked_.clear();
    cardPictures_.clear();
    placeholders_.clear();
    photosListed_.reset();
    store_.reset();
    decodes_ = 0;
}

void PrintPictures::keepIn(report::PictureStorePtr store)
{
    store_ = std::move(store);
}

QString PrintPictures::photoName(const QString& nis)
{
    QString name = nis;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    return name;
}

template <class Find>
QStringList PrintPictures::photoFilesBy(const QString& nis, Find find)
{
    QStringList files;
    if (nis.isEmpty())
        return files;
    // Example: number "12/A" gives "12-A", so "12-A.png" then "12-A.jpg" are tried.
    const QString name = photoName(nis);
    for (const char* ext : {".png", ".jpg"}) {
        const QString path = find(name + QLatin1String(ext));
        if (!path.isEmpty())
            files << path;
    }
    return files;
}

QStringList PrintPictures::photoFiles(const QString& nis)
{
    const QString folder = photosFolder();
    return photoFilesBy(nis, [&folder](const QString& file) { return findFileIgnoringCase(folder, file); });
}

QStringList PrintPictures::photoFilesOfPrint(const QString& nis)
{
    // The folder is listed at the first photo only; clear() drops the listing so the next print
    // lists it again.
    if (!photosListed_)
        photosListed_.emplace(photosFolder());
    return photoFilesBy(nis, [this](const QString& file) { return photosListed_->find(file); });
}

namespace {
QString sizeKey(QSize px)
{
    return QString::number(px.width()) + QLatin1Char('x') + QString::number(px.height());
}
} // namespace

QImage PrintPictures::cardPicture(const QString& fileName, QSizeF twips)
{
    const QSize px = report::printPixels(twips);
    // Example key: "logo.gif/354x472"; the same file at another size is decoded and cached apart.
    const QString key = fileName + QLatin1Char('/') + sizeKey(px);
    auto it = cardPictures_.constFind(key);
    if (it != cardPictures_.constEnd())
        return it.value();
    ++decodes_;
    const QString path = QDir(imagesFolder()).filePath(fileName);
    // A failed decode is cached as a null image too, so that file is not read again this print.
    const QImage img = report::onWorkers<QImage>([path, px] { return report::readPrinted(path, px); });
    cardPictures_.insert(key, img);
    return img;
}

report::Picture PrintPictures::placeholder(QSize px)
{
    const QString key = sizeKey(px);
    auto it = placeholders_.constFind(key);
    if (it != placeholders_.constEnd())
        return it.value();
    ++decodes_;
    const QString path = QDir(imagesFolder()).filePath(QStringLiteral("temp.jpg"));
    const QImage img = report::onWorkers<QImage>([path, px] { return report::readPrinted(path, px); });
    placeholders_.insert(key, img);
    return img;
}

report::PictureReadAhead::Request PrintPictures::request(const std::optional<QString>& nis, QSize px)
{
    report::PictureReadAhead::Request r;
    r.readSize = px;
    r.box = px; // the photo fills its box
    r.store = store_;
    // Without a number no files are asked for.
    if (nis)
        r.files = photoFilesOfPrint(*nis);
    return r;
}

void PrintPictures::readAhead(const std::optional<QString>& nis, QSizeF twips)
{
    const QSize px = report::printPixels(twips);
    asked_.push_back({nis, px});
    ahead_.ask(request(nis, px));
}

report::Picture PrintPictures::photo(const std::optional<QString>& nis, QSizeF twips)
{
    const QSize px = report::printPixels(twips);
    // Number and pixel size must both match the oldest request, because answers come back in
    // asking order.
    if (asked_.empty() || !(asked_.front() == Asked{nis, px})) {
        // Not the photo asked for next (the card's values or photo box are
        // not what they were expected to be): the answers ahead are of no
        // use, and this one is asked for now.
        asked_.clear();
        ahead_.clear();
        ahead_.ask(request(nis, px));
    } else {
        asked_.pop_front();
    }
    const report::PictureReadAhead::Result found = ahead_.take();
    decodes_ += found.filesRead;
    // The placeholder is used when no photo file decoded, cached per pixel size.
    return found.picture.isNull() ? placeholder(px) : found.picture;
}

} // namespace lumadex
