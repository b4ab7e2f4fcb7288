/*
 * Loads, checks and stores the pictures of the card designer. A fixed table gives each picture
 * slot its load button, stored file name, size rules and dialog texts. loadCardPicture asks for a
 * file, lets PendingPictures::choose check and decode it, and puts the image into the layout. The
 * chosen bytes wait in PendingPictures, keyed by slot, until commit writes them into the images
 * folder, so the layout shows a picture before it is stored. discard only drops the waiting bytes
 * and leaves the stored files alone.
 */
#include "designer/CardPictures.h"

#include "platform/AppPaths.h"
#include "platform/Logging.h"
#include "platform/PictureFile.h"
#include "platform/ShownPicture.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/Prompts.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QScreen>

#include <algorithm>
#include <array>

namespace lumadex {

namespace {

const QString kPictureFilter =
    QStringLiteral("Pictures (*.gif *.jpg *.png *.GIF *.JPG *.PNG)");
const QString kJpegFilter = QStringLiteral("Pictures (*.jpg *.JPG)");

// The rows follow the CardPicture order because cardPictureInfo indexes them by the enum's value.
// The table is built once, on first use. Only the two background rows turn on the byte limit in
// choose, and their PictureId is never read because loadCardPicture handles backgrounds on their
// own.
const std::array<CardPictureInfo, kCardPictureCount>& infos()
{
    static const std::array<CardPictureInfo, kCardPictureCount> table = {{
        {CardPicture::Logo, "CmdLoadLogo", pictureStore(PictureId::Logo).fileName, false, PictureId::Logo,
         QSize(700, 700), QString(), kPictureFilter, QString()},
        {CardPicture::Logo2, "Command8", pictureStore(PictureId::Logo2).fileName, false, PictureId::Logo2,
         QSize(700, 700), QString(), kPictureFilter, QString()},
        {CardPicture::Extra, "CmdOpenImage", pictureStore(PictureId::Extra).fileName, false, PictureId::Extra,
         QSize(1000, 1000), QString(), kPictureFilter, QString()},
        {CardPicture::Signature, "Command5", pictureStore(PictureId::Signature).fileName, false,
         PictureId::Signature, QSize(), QString(), kPictureFilter, QString()},
        {CardPicture::Stamp, "Command11", pictureStore(PictureId::Stamp).fileName, false, PictureId::Stamp,
         QSize(), QString(), kPictureFilter, QString()},
        {CardPicture::FrontBackground, "Command6", kFrontBackgroundFile, true, PictureId::Photo, QSize(),
         QStringLiteral("Open"), kJpegFilter,
         QStringLiteral("Size File Background Tidak boleh lebih dari 1 MB ( 1000 KB )")},
        {CardPicture::BackBackground, "Command7", kBackBackgroundFile, true, PictureId::Photo, QSize(),
         QStringLiteral("Open"), kJpegFilter,
         QStringLiteral("Size File Photo Tidak boleh lebih dari 1 MB (1000 KB)")},
    }};
    return table;
}

// canonicalFilePath is empty for a file that does not exist, so two missing paths never count as
// the same file.
bool sameFile(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

// Takes the largest device pixel ratio among the screens, and never less than 1. For example, a
// ratio of 2 doubles the pixels per inch handed to cardSidePixels, so the picture suits the
// sharpest screen.
QSize cardPictureSizeOnScreens()
{
    qreal ratio = 1;
    for (const QScreen* screen : QGuiApplication::screens())
        ratio = std::max(ratio, screen->devicePixelRatio());
    return cardSidePixels(pixelsPerTwip() * kTwipsPerInch * ratio);
}

const CardPictureInfo& cardPictureInfo(CardPicture slot)
{
    return infos()[static_cast<size_t>(slot)];
}

QString cardPicturePath(CardPicture slot)
{
    return QDir(imagesFolder()).filePath(QString::fromLatin1(cardPictureInfo(slot).fileName));
}

// Logo, extra picture and signature start under the current directory and the backgrounds under
// the program's folder. Second logo and stamp get an empty folder, which leaves the start place to
// the dialog.
QString cardPictureStartFolder(CardPicture slot)
{
    switch (slot) {
    case CardPicture::Logo:
    case CardPicture::Extra:
        return QDir::current().filePath(QStringLiteral("Graphics"));
    case CardPicture::Signature:
        return QDir::current().filePath(QStringLiteral("background"));
    case CardPicture::FrontBackground:
    case CardPicture::BackBackground:
        return programFile(QStringLiteral("background"));
    case CardPicture::Logo2:
    case CardPicture::Stamp:
        break;
    }
    return QString();
}

// Decodes from bytes already in memory, so the bytes kept for saving are exactly the ones that
// were checked. error is written only when decoding fails and a pointer is given.
QImage readPicture(const QByteArray& bytes, QString* error, QSize atMost)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    DecodedPicture decoded = decodeShownPicture(&buffer, atMost);
    if (decoded.image.isNull() && error)
        *error = decoded.reason;
    return std::move(decoded.image);
}

// The size is checked twice. The first check uses the file's size, so an oversized background is
// refused without reading it. The second check applies to the bytes actually read.
PictureChoice PendingPictures::choose(CardPicture slot, const QString& file)
{
    PictureChoice out;
    const CardPictureInfo& info = cardPictureInfo(slot);
    QFile f(file);
    const auto tooLarge = [&] {
        qCInfo(lcStores) << "card picture" << file << "refused: larger than" << kMaxBackgroundBytes << "bytes";
        out.status = PictureChoice::TooLarge;
        return out;
    };
    if (info.background && QFileInfo(file).exists() && f.size() > kMaxBackgroundBytes)
        return tooLarge();
    if (!f.open(QIODevice::ReadOnly)) {
        qCWarning(lcStores) << "card picture" << file << "cannot be opened:" << f.errorString();
        out.error = unreadablePictureText(file, f.errorString());
        return out;
    }
    const QByteArray bytes = f.readAll();
    f.close();
    if (info.background && bytes.size() > kMaxBackgroundBytes)
        return tooLarge();
    QString error;
    out.image = readPicture(bytes, &error);
    if (out.image.isNull()) {
        qCInfo(lcStores) << "card picture" << file << "refused, not a picture that can be read:" << error;
        out.error = unreadablePictureText(file, error);
        return out;
    }
    out.status = PictureChoice::Loaded;
    // Choosing the file already stored for this slot drops any waiting bytes, since writing them
    // would only rewrite that file. Choosing any other file replaces an earlier choice for the
    // slot.
    if (sameFile(file, cardPicturePath(slot)))
        pending_.remove(slot);
    else
        pending_.insert(slot, bytes);
    return out;
}

QStringList PendingPictures::commit()
{
    QStringList failed;
    if (pending_.isEmpty())
        return failed;
    // If the folder cannot be made, each write below fails and its path is returned.
    QDir().mkpath(imagesFolder());
    for (auto it = pending_.begin(); it != pending_.end();) {
        const QString path = cardPicturePath(it.key());
        // QSaveFile replaces the stored picture only on commit, so a failed write keeps the old
        // file. Failed entries stay pending and are tried again on the next commit, while written
        // ones are erased.
        QSaveFile out(path);
        const bool ok = out.open(QIODevice::WriteOnly) && out.write(it.value()) == it.value().size()
            && out.commit();
        if (ok) {
            it = pending_.erase(it);
        } else {
            qCWarning(lcStores) << "card picture" << path << "not written:" << out.errorString();
            failed << path;
            ++it;
        }
    }
    return failed;
}

QStringList PendingPictures::paths() const
{
    QStringList out;
    for (auto it = pending_.begin(); it != pending_.end(); ++it)
        out << cardPicturePath(it.key());
    return out;
}

void PendingPictures::discard()
{
    pending_.clear();
}

// Returns true only when an image was put into the layout. Cancelling, a too-large file or an
// unreadable file all return false and leave the layout unchanged.
bool loadCardPicture(QWidget* owner, CardPicture slot, CardLayout& layout, PendingPictures& pending)
{
    const CardPictureInfo& info = cardPictureInfo(slot);
    // A start folder that does not exist leaves the choice to the dialog.
    QString start = cardPictureStartFolder(slot);
    if (!start.isEmpty() && !QFileInfo(start).isDir())
        start.clear();
    const QString file = prompts().openFile(owner, info.dialogTitle, info.filter, start);
    if (file.isEmpty())
        return false;

    const PictureChoice choice = pending.choose(slot, file);
    if (choice.status == PictureChoice::TooLarge) {
        msgBox(owner, info.tooLargeText, MsgIcon::Exclamation, QStringLiteral("Tavimora"));
        return false;
    }
    if (choice.status == PictureChoice::Unreadable) {
        msgBox(owner, choice.error, MsgIcon::None, QString());
        return false;
    }

    if (slot == CardPicture::FrontBackground) {
        layout.frontBackground().picture = choice.image;
    } else if (slot == CardPicture::BackBackground) {
        layout.backBackground().picture = choice.image;
    } else {
        PictureElement& e = layout.picture(info.element);
        // Only rows with a forced size resize the element: 700 by 700 for both logos and 1000 by
        // 1000 for the extra picture. The other pictures keep their current size.
        if (info.forcedSize.isValid()) {
            e.height = static_cast<float>(info.forcedSize.height());
            e.width = static_cast<float>(info.forcedSize.width());
        }
        e.picture = choice.image;
    }
    return true;
}

} // namespace lumadex
