#include "platform/ScaledPicture.h"

#include <QColorSpace>
#include <QRgba64>

#include <algorithm>
#include <cmath>
#include <vector>

namespace lumadex {

namespace {

// Reduces pixels of one direction from `from` to `to` (no more): each new
// pixel covers `from` / `to` of the old ones, and an old pixel that
// straddles two new ones gives each the part of it that falls inside. Fed
// the old pixels in order; says which new pixel the one fed goes to, and
// the part of it that does (the rest goes to the next).
class Reduction {
public:
    Reduction(int from, int to)
        : from_(from)
        , to_(to)
    {
    }
    // The new pixel old pixel `at` goes to first, and the part of it there.
    int next(int at, double* part)
    {
        // The new pixel now reached ends past the start of `at`.
        while (qint64(into_ + 1) * from_ <= qint64(at) * to_)
            ++into_;
        const qint64 end = qint64(into_ + 1) * from_; // in old pixels times to_
        *part = end >= qint64(at + 1) * to_ ? 1.0 : double(end - qint64(at) * to_) / to_;
        return into_;
    }

private:
    const int from_;
    const int to_;
    int into_ = 0;
};

// The most pixels of a line taken into 64 bits at a time: a multiple of 8,
// so that a piece of a line of less than a byte a pixel begins on a byte.
constexpr int kPieceOfLine = 4096;

// `picture` reduced to `size` (no larger than it on either side) by
// averaging the pixels each new pixel covers, at 16 bits a colour,
// premultiplied, whatever the picture's format; 32 bits a pixel, as
// smoothlyScaled gives. The picture is read a line at a time, in pieces, so
// besides the result only a piece of a line of it is ever held in another
// format. A null picture when there is no memory for it.
QImage averagedDown(const QImage& picture, QSize size)
{
    QImage out(size, picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (out.isNull())
        return out;
    // What a converted copy of it keeps.
    out.setDotsPerMeterX(picture.dotsPerMeterX());
    out.setDotsPerMeterY(picture.dotsPerMeterY());
    out.setColorSpace(picture.colorSpace());
    const bool opaque = out.format() == QImage::Format_RGB32;
    const QVector<QRgb> colours = picture.colorTable();
    const int depth = picture.depth();
    const bool premultiplied = picture.format() == QImage::Format_RGBA64_Premultiplied;
    const double area = double(picture.width()) / size.width() * (double(picture.height()) / size.height());

    // Four sums a pixel: of the line reduced across, of the new line being
    // made and of the one after it.
    const size_t sumsOfLine = size_t(size.width()) * 4;
    std::vector<double> line(sumsOfLine), sums(sumsOfLine), nextSums(sumsOfLine);
    const auto reduceLine = [&](int y) {
        std::fill(line.begin(), line.end(), 0.0);
        Reduction across(picture.width(), size.width());
        for (int from = 0; from < picture.width(); from += kPieceOfLine) {
            const int count = std::min(kPieceOfLine, picture.width() - from);
            QImage piece(picture.constScanLine(y) + qsizetype(from) * depth / 8, count, 1, picture.bytesPerLine(),
                         picture.format());
            if (!colours.isEmpty())
                piece.setColorTable(colours);
            // (Qt 6.4 premultiplies the alpha itself too when it converts
            // RGBA64 to RGBA64_Premultiplied: the colours are premultiplied
            // here.)
            if (!premultiplied)
                piece = piece.convertToFormat(QImage::Format_RGBA64);
            if (piece.isNull())
                return false;
            const auto* px = reinterpret_cast<const QRgba64*>(piece.constScanLine(0));
            for (int k = 0; k < count; ++k) {
                double part = 1;
                const size_t i = size_t(across.next(from + k, &part)) * 4;
                const double alpha = px[k].alpha();
                const double by = premultiplied ? 1.0 : alpha / 65535.0;
                const double c[4] = {px[k].red() * by, px[k].green() * by, px[k].blue() * by, alpha};
                for (int n = 0; n < 4; ++n)
                    line[i + n] += part * c[n];
                if (part < 1 && i + 4 < sumsOfLine)
                    for (int n = 0; n < 4; ++n)
                        line[i + 4 + n] += (1 - part) * c[n];
            }
        }
        return true;
    };
    const auto toByte = [&](double sum) { return int(std::clamp(std::lround(sum / area / 257.0), 0L, 255L)); };
    const auto write = [&](int y) {
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int i = 0; i < size.width(); ++i) {
            const double* sum = &sums[size_t(i) * 4];
            const int a = opaque ? 255 : toByte(sum[3]);
            // premultiplied: no colour above its alpha
            to[i] = qRgba(std::min(a, toByte(sum[0])), std::min(a, toByte(sum[1])), std::min(a, toByte(sum[2])), a);
        }
    };

    Reduction down(picture.height(), size.height());
    int making = 0;
    for (int y = 0; y < picture.height(); ++y) {
        if (!reduceLine(y))
            return QImage();
        double part = 1;
        const int into = down.next(y, &part);
        if (into != making) {
            write(making);
            sums.swap(nextSums);
            std::fill(nextSums.begin(), nextSums.end(), 0.0);
            making = into;
        }
        for (size_t k = 0; k < sumsOfLine; ++k)
            sums[k] += part * line[k];
        if (part < 1)
            for (size_t k = 0; k < sumsOfLine; ++k)
                nextSums[k] += (1 - part) * line[k];
    }
    write(making);
    return out;
}

} // namespace

QImage smoothlyScaled(const QImage& picture, QSize size, Qt::AspectRatioMode mode)
{
    if (picture.isNull() || size.isEmpty())
        return QImage();
    const QSize to = picture.size().scaled(size, mode);
    if (to.isEmpty())
        return QImage();
    QImage source = picture;
    switch (source.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
        break; // scaled by Qt as they are
    default: {
        // Qt would scale a picture of any other format (ARGB32 too) in a
        // 32-bit or 64-bit copy of the whole, and one of a colour table or
        // of one bit in that format, dithered. Such a picture is first
        // reduced to no more than its new size on each side, in 32 bits, a
        // line at a time, so nothing but the reduced copy is made of it
        // whole; a picture no larger on either side is taken whole into 32
        // bits, which takes no more than the result.
        const QSize down(std::min(source.width(), to.width()), std::min(source.height(), to.height()));
        if (down != source.size())
            source = averagedDown(source, down);
        else
            source.convertTo(source.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        if (source.isNull())
            return QImage();
        break;
    }
    }
    if (source.size() == to)
        return source;
    QImage scaled = source.scaled(to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.format() != QImage::Format_RGB32 && scaled.format() != QImage::Format_ARGB32_Premultiplied
        && scaled.format() != QImage::Format_ARGB32)
        scaled.convertTo(scaled.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return scaled;
}

} // namespace lumadex
