// The picture reader (decodeWholePicture: Qt's decoders reading through the
// device that tells a picture cut short) over arbitrary bytes.
//
// Built with -DLUMADEX_FUZZ=ON (clang): a libFuzzer target under
// AddressSanitizer and UndefinedBehaviorSanitizer.
//
// Built without it: a plain driver over files and folders,
//   picture_fuzz PATH...           each file's outcome
//   picture_fuzz --make-seeds DIR  a baseline and a progressive JPEG, a PNG
//                                  and a BMP of noise, and each JPEG and the
//                                  PNG cut at 3,000 bytes (cut-*)

#include "platform/PictureFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>

#include <cstdint>
#include <cstdio>

using namespace lumadex;

namespace {

DecodedPicture decode(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return decodeWholePicture(&buffer, true);
}

} // namespace

#ifdef LUMADEX_LIBFUZZER

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv); // the image format plugins
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    decode(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}

#else

namespace {

bool makeSeeds(const QString& folder)
{
    QDir().mkpath(folder);
    QImage noise(120, 160, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x + int(random.bounded(40))) % 256, (y * 2) % 256, int(random.bounded(256))));
    const auto save = [&](const QString& name, const char* format, bool progressive) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        writer.setProgressiveScanWrite(progressive);
        if (!writer.write(noise))
            return false;
        QFile whole(QDir(folder).filePath(name));
        QFile cut(QDir(folder).filePath(QStringLiteral("cut-") + name));
        return whole.open(QIODevice::WriteOnly) && whole.write(buffer.data()) == buffer.data().size()
            && (qstrcmp(format, "bmp") == 0
                || (cut.open(QIODevice::WriteOnly) && cut.write(buffer.data().left(3000)) == 3000));
    };
    return save(QStringLiteral("baseline.jpg"), "jpeg", false) && save(QStringLiteral("progressive.jpg"), "jpeg", true)
        && save(QStringLiteral("noise.png"), "png", false) && save(QStringLiteral("noise.bmp"), "bmp", false);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("--make-seeds"))
        return makeSeeds(args[1]) ? 0 : 1;
    QStringList files;
    for (const QString& path : args) {
        if (QFileInfo(path).isDir()) {
            for (const QFileInfo& f : QDir(path).entryInfoList(QDir::Files, QDir::Name))
                files << f.filePath();
        } else {
            files << path;
        }
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: picture_fuzz PATH... | --make-seeds DIR\n");
        return 2;
    }
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::printf("%s: not read\n", qPrintable(path));
            continue;
        }
        const DecodedPicture p = decode(file.readAll());
        std::printf("%s: %s %s\n", qPrintable(path), p.format.isEmpty() ? "?" : p.format.constData(),
                    p.image.isNull() ? qPrintable(QStringLiteral("refused: ") + p.reason)
                                     : qPrintable(QStringLiteral("%1 x %2").arg(p.image.width()).arg(p.image.height())));
    }
    return 0;
}

#endif
