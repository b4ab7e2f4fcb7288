#include "cardreport/PrintPictures.h"

#include "platform/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace lumadex {

namespace {
constexpr double kTwipsPerInch = 1440.0;

QString sizeKey(QSize s)
{
    return QString::number(s.width()) + QLatin1Char('x') + QString::number(s.height());
}
} // namespace

void PrintPictures::clear()
{
    store_.release();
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

QSize PrintPictures::printedPixels(QSizeF twips)
{
    const auto px = [](double t) {
        const double v = std::ceil(t * kPrintDpi / kTwipsPerInch);
        return std::isfinite(v) ? int(std::clamp(v, 1.0, 20000.0)) : 1;
    };
    return QSize(px(twips.width()), px(twips.height()));
}

QImage PrintPictures::decode(const QString& path, QSize most, PhotoStore* store)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return QImage();
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (most.isValid() && !most.isEmpty()) {
        const QSize natural = reader.size();
        if (natural.isValid() && (natural.width() > most.width() || natural.height() > most.height()))
            reader.setScaledSize(QSize(std::min(natural.width(), most.width()),
                                       std::min(natural.height(), most.height())));
    }
    QImage img = reader.read();
    if (img.isNull())
        return img;
    if (store)
        return store->keep(img);
    // Opaque pictures travel as 24-bit colour: a quarter less memory per card.
    if (!img.hasAlphaChannel() && img.depth() > 8 && img.format() != QImage::Format_RGB888)
        img = img.convertToFormat(QImage::Format_RGB888);
    return img;
}

QImage PrintPictures::cardPicture(const QString& fileName)
{
    auto it = cardPictures_.constFind(fileName);
    if (it != cardPictures_.constEnd())
        return it.value();
    ++decodes_;
    const QImage img = decode(QDir(imagesFolder()).filePath(fileName));
    cardPictures_.insert(fileName, img);
    return img;
}

QImage PrintPictures::placeholder(QSize px)
{
    const QString key = sizeKey(px);
    auto it = placeholders_.constFind(key);
    if (it != placeholders_.constEnd())
        return it.value();
    ++decodes_;
    const QImage img = decode(QDir(imagesFolder()).filePath(QStringLiteral("temp.jpg")), px);
    placeholders_.insert(key, img);
    return img;
}

QImage PrintPictures::photo(const std::optional<QString>& nis, QSizeF twips)
{
    const QSize px = printedPixels(twips);
    if (nis && !nis->isEmpty()) {
        const QDir photos(photosFolder());
        const QString name = photoName(*nis);
        for (const char* ext : {".png", ".jpg"}) {
            const QString path = photos.filePath(name + QLatin1String(ext));
            if (!QFileInfo(path).isFile())
                continue;
            ++decodes_;
            const QImage img = decode(path, px, &store_);
            if (!img.isNull())
                return img;
        }
    }
    return placeholder(px);
}

} // namespace lumadex
