#include "cardreport/PrintPictures.h"

#include "platform/AppPaths.h"

#include <QDir>

namespace lumadex {

void PrintPictures::clear()
{
    ahead_.clear();
    asked_.clear();
    cardPictures_.clear();
    placeholders_.clear();
    decodes_ = 0;
}

QString PrintPictures::photoName(const QString& nis)
{
    QString name = nis;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    return name;
}

QImage PrintPictures::cardPicture(const QString& fileName)
{
    auto it = cardPictures_.constFind(fileName);
    if (it != cardPictures_.constEnd())
        return it.value();
    ++decodes_;
    const QImage img = report::readPicture(QDir(imagesFolder()).filePath(fileName));
    cardPictures_.insert(fileName, img);
    return img;
}

report::Picture PrintPictures::placeholder(QSize px)
{
    const QString key = QString::number(px.width()) + QLatin1Char('x') + QString::number(px.height());
    auto it = placeholders_.constFind(key);
    if (it != placeholders_.constEnd())
        return it.value();
    ++decodes_;
    const QImage img = report::readPicture(QDir(imagesFolder()).filePath(QStringLiteral("temp.jpg")), px);
    placeholders_.insert(key, img);
    return img;
}

report::PictureReadAhead::Request PrintPictures::request(const std::optional<QString>& nis, QSize px) const
{
    report::PictureReadAhead::Request r;
    r.readSize = px;
    r.box = px; // the photo fills its box
    if (nis && !nis->isEmpty()) {
        const QString base = QDir(photosFolder()).filePath(photoName(*nis));
        r.files = QStringList{base + QStringLiteral(".png"), base + QStringLiteral(".jpg")};
    }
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
    report::PictureReadAhead::Result found;
    if (!asked_.empty() && asked_.front() == Asked{nis, px}) {
        asked_.pop_front();
        found = ahead_.take();
    } else {
        // Not the photo asked for next (the card's values or photo box are
        // not what they were expected to be): the answers ahead are of no use.
        asked_.clear();
        ahead_.clear();
        found = report::PictureReadAhead::read(request(nis, px));
    }
    decodes_ += found.filesRead;
    return found.picture.isNull() ? placeholder(px) : found.picture;
}

} // namespace lumadex
