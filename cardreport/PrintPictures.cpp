#include "cardreport/PrintPictures.h"

#include "platform/AppPaths.h"
#include "platform/FileLookup.h"
#include "platform/report/Pictures.h"

#include <QDir>

namespace lumadex {

void PrintPictures::clear()
{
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

QStringList PrintPictures::photoFiles(const QString& nis)
{
    QStringList files;
    if (nis.isEmpty())
        return files;
    const QString folder = photosFolder();
    const QString name = photoName(nis);
    for (const char* ext : {".png", ".jpg"}) {
        const QString path = findFileIgnoringCase(folder, name + QLatin1String(ext));
        if (!path.isEmpty())
            files << path;
    }
    return files;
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

QImage PrintPictures::placeholder(QSize px)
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

QImage PrintPictures::photo(const std::optional<QString>& nis, QSizeF twips)
{
    const QSize px = report::printPixels(twips);
    if (nis) {
        for (const QString& path : photoFiles(*nis)) {
            ++decodes_;
            const QImage img = report::readPicture(path, px);
            if (!img.isNull())
                return img;
        }
    }
    return placeholder(px);
}

} // namespace lumadex
