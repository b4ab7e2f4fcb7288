#include "platform/ScaledPicture.h"

#include <QColorSpace>
#include <QRgba64>

#include <algorithm>
#include <cstring>
#include <vector>

namespace lumadex {

namespace {

// Weights are fixed point: a new pixel is kWhole, in each direction.
constexpr int kWeightBits = 8;
constexpr quint32 kWhole = 1u << kWeightBits;

// One direction of a reduction from `from` pixels to `to` (no more). Of a
// picture more than twice as large only 2 * `to` pixels are read, each the
// one nearest to the middle of its even share of the old ones; the pixels
// read are then averaged, each new pixel the mean of the parts of them it
// covers. Pixel `i` of those read is old pixel picked[i]; it gives `first`
// of itself to new pixel into[i] and `second` to the one after (a pixel read
// covers at most two new ones, as there are no more than twice as many).
struct Axis {
    std::vector<int> picked;
    std::vector<int> into;
    std::vector<quint32> first;
    std::vector<quint32> second;
};

Axis axis(int from, int to)
{
    Axis a;
    const int read = std::min(qint64(from), 2 * qint64(to));
    a.picked.resize(size_t(read));
    a.into.resize(size_t(read));
    a.first.resize(size_t(read));
    a.second.resize(size_t(read));
    // Where pixel `i` read begins, in new pixels times kWhole: the edges
    // tile the new line, so the parts of each new pixel make it whole.
    const auto edge = [&](int i) { return (qint64(i) * to * kWhole + read / 2) / read; };
    for (int i = 0; i < read; ++i) {
        a.picked[size_t(i)] = read == from ? i : int((2 * qint64(i) + 1) * from / (2 * qint64(read)));
        const qint64 start = edge(i);
        const qint64 end = edge(i + 1);
        const qint64 into = start >> kWeightBits;
        const qint64 border = (into + 1) << kWeightBits;
        a.into[size_t(i)] = int(into);
        a.first[size_t(i)] = quint32(std::min(end, border) - start);
        a.second[size_t(i)] = quint32(std::max(end, border) - border);
    }
    return a;
}

// The most pixels of a line taken into another format at a time: even, so
// that no two pixels summed together fall in two pieces.
constexpr int kPieceOfLine = 4096;

// Sums of the four colours of pixels, two to a word of 64 bits, 32 bits
// each: `lo` blue and red of 8-bit colour (red and blue of 16-bit colour),
// `hi` green and alpha. As the weights of each new pixel add up to kWhole
// in each direction, a sum is at most 65535 * kWhole * kWhole, less than
// 2^32; a line's sums across of 8-bit colours, at most 255 * kWhole, fit
// in 16 bits each, four to a word.
struct Sums {
    quint64 lo = 0;
    quint64 hi = 0;
};
inline Sums operator+(Sums a, Sums b) { return {a.lo + b.lo, a.hi + b.hi}; }
inline Sums operator*(quint64 w, Sums a) { return {w * a.lo, w * a.hi}; }
inline Sums& operator+=(Sums& a, Sums b) { return a = a + b; }

constexpr quint64 kEveryOther16 = 0x0000ffff0000ffffull;

// The colours of an 8-bit pixel (premultiplied) 16 bits each in one word,
// blue, green, red, alpha from the lowest: a line's sums across fit so.
inline quint64 spread(QRgb p)
{
    const quint64 x = (quint64(p) | (quint64(p) << 16)) & kEveryOther16;
    return (x | (x << 8)) & 0x00ff00ff00ff00ffull;
}
// A pixel of 8 bits a colour not premultiplied, premultiplied (as
// qPremultiply) and spread: its colours times its alpha in each 16 bits,
// divided by 255 rounded.
inline quint64 spreadPremultiplied(QRgb p)
{
    const quint32 a = qAlpha(p);
    if (a == 255)
        return spread(p);
    constexpr quint64 byteOfEach = 0x00ff00ff00ff00ffull;
    const quint64 t = spread(p) * a;
    const quint64 c = ((t + ((t >> 8) & byteOfEach) + 0x0080008000800080ull) >> 8) & byteOfEach;
    return (c & 0x0000ffffffffffffull) | quint64(a) << 48;
}
// Four 16-bit sums as two words of two 32-bit ones.
inline Sums widened(quint64 four) { return {four & kEveryOther16, (four >> 16) & kEveryOther16}; }
inline Sums widened(Sums s) { return s; }
// The colours of a 16-bit pixel (premultiplied; red, green, blue, alpha
// from the lowest) 32 bits each, as their sums would not fit in 16.
inline Sums spread(QRgba64 p) { return widened(quint64(p)); }

// c * a / 65535, rounded.
inline quint16 timesAlpha(quint32 c, quint32 a)
{
    const quint32 t = c * a;
    return quint16((t + (t >> 16) + 0x8000u) >> 16);
}
inline QRgba64 premultiplied(QRgba64 p)
{
    if (p.isOpaque())
        return p;
    return QRgba64::fromRgba64(timesAlpha(p.red(), p.alpha()), timesAlpha(p.green(), p.alpha()),
                               timesAlpha(p.blue(), p.alpha()), p.alpha());
}

// Reduces `count` pixels read of a line across, from pixel `at` of those
// read (the colours of the k-th of them colours(k), spread), into the sums
// of the new line `line` (one a new pixel, and one past its end for the
// part of the last pixel read that is none). Two pixels read to each new
// one, as much of each (`pairs`), are summed as they are, and `line` is set
// (a new pixel is then a sum of 2, not of kWhole); else each pixel is added
// by its weights, and `line` is to be zero at the start of a line.
template <typename Sum, typename Colours>
void reduceAcross(const Colours& colours, int count, const Axis& across, bool pairs, int at, Sum* line)
{
    if (pairs) {
        Sum* to = line + at / 2;
        for (int k = 0; k + 1 < count; k += 2)
            to[k / 2] = colours(k) + colours(k + 1);
        return;
    }
    const int* into = across.into.data() + at;
    const quint32* first = across.first.data() + at;
    const quint32* second = across.second.data() + at;
    for (int k = 0; k < count; ++k) {
        const Sum c = colours(k);
        Sum* sum = line + into[k];
        sum[0] += first[k] * c;
        sum[1] += second[k] * c;
    }
}

// The pixels picked of a line of a picture, read a piece at a time and
// reduced across: only the pixels read are ever taken into another format,
// premultiplied colour of 8 bits a colour or, of a picture of more, of 16.
class LineReader {
public:
    explicit LineReader(const QImage& picture)
        : picture_(picture)
        , deep_(picture.depth() > 32 || picture.format() == QImage::Format_Grayscale16
                || picture.format() == QImage::Format_BGR30
                || picture.format() == QImage::Format_A2BGR30_Premultiplied || picture.format() == QImage::Format_RGB30
                || picture.format() == QImage::Format_A2RGB30_Premultiplied)
        , opaque_(!picture.hasAlphaChannel())
    {
        const QImage::Format f = picture.format();
        if (f == QImage::Format_Indexed8 || f == QImage::Format_Mono || f == QImage::Format_MonoLSB
            || f == QImage::Format_Grayscale8)
            table_ = tableOf(picture, opaque_);
    }

    // Whether the colours are taken at 16 bits.
    bool deep() const { return deep_; }

    // Of line `y`, the `count` (no more than kPieceOfLine) pixels `x`, the
    // `at`-th to be read on, reduced across into `line` (as reduceAcross);
    // false when there is no memory for a conversion.
    bool reduce(int y, const int* x, int count, const Axis& across, bool pairs, int at, quint64* line);
    bool reduce(int y, const int* x, int count, const Axis& across, bool pairs, int at, Sums* line);

private:
    // The colours of a picture of a colour table (8 bits or one bit a
    // pixel) or of grey, as QImage's conversion to 32 bits takes them, spread.
    static std::vector<quint64> tableOf(const QImage& picture, bool opaque);
    // The pixels `x` of line `y` as they are, side by side, in a picture of
    // one line of the picture's own format.
    QImage gathered(int y, const int* x, int count);

    const QImage& picture_;
    const bool deep_;
    const bool opaque_;
    std::vector<quint64> table_;
    std::vector<uchar> gatheredBytes_;
};

std::vector<quint64> LineReader::tableOf(const QImage& picture, bool opaque)
{
    // Premultiplied, or opaque when the picture has no transparency; a table
    // of one bit short of its two colours gives black and white, one of 8
    // bits short of its 256 gives the rest black (transparent when the
    // picture has transparency), an empty one greys (and grey is so).
    QVector<QRgb> colours = picture.format() == QImage::Format_Grayscale8 ? QVector<QRgb>() : picture.colorTable();
    std::vector<quint64> table(picture.depth() == 1 ? 2 : 256, spread(opaque ? 0xff000000u : 0u));
    if (picture.depth() == 1) {
        if (colours.isEmpty())
            colours << 0xff000000u;
        if (colours.size() < 2)
            colours << 0xffffffffu;
    } else if (colours.isEmpty()) {
        for (int i = 0; i < 256; ++i)
            colours << qRgb(i, i, i);
    }
    for (size_t i = 0; i < table.size() && i < size_t(colours.size()); ++i) {
        const QRgb c = colours[qsizetype(i)];
        table[i] = spread(opaque ? c | 0xff000000u : qPremultiply(c));
    }
    return table;
}

QImage LineReader::gathered(int y, const int* x, int count)
{
    const int bytes = picture_.depth() / 8;
    if (gatheredBytes_.empty())
        gatheredBytes_.resize(size_t(kPieceOfLine) * size_t(bytes));
    const uchar* line = picture_.constScanLine(y);
    uchar* to = gatheredBytes_.data();
    for (int k = 0; k < count; ++k)
        std::memcpy(to + qsizetype(k) * bytes, line + qsizetype(x[k]) * bytes, size_t(bytes));
    return QImage(to, count, 1, qsizetype(count) * bytes, picture_.format());
}

bool LineReader::reduce(int y, const int* x, int count, const Axis& across, bool pairs, int at, quint64* line)
{
    const uchar* bytes = picture_.constScanLine(y);
    const quint64* table = table_.data();
    const auto into = [&](const auto& colours) { reduceAcross(colours, count, across, pairs, at, line); };
    switch (picture_.format()) {
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
        into([&](int k) { return table[bytes[x[k]]]; });
        return true;
    case QImage::Format_Mono:
        into([&](int k) { return table[(bytes[x[k] >> 3] >> (7 - (x[k] & 7))) & 1]; });
        return true;
    case QImage::Format_MonoLSB:
        into([&](int k) { return table[(bytes[x[k] >> 3] >> (x[k] & 7)) & 1]; });
        return true;
    case QImage::Format_ARGB32: {
        const auto* px = reinterpret_cast<const QRgb*>(bytes);
        into([&](int k) { return spreadPremultiplied(px[x[k]]); });
        return true;
    }
    case QImage::Format_RGB888:
        into([&](int k) {
            const uchar* p = bytes + qsizetype(x[k]) * 3;
            return quint64(p[2]) | quint64(p[1]) << 16 | quint64(p[0]) << 32 | 0x00ff000000000000ull;
        });
        return true;
    default: {
        // Any other format as QImage converts it.
        const QImage converted = gathered(y, x, count).convertToFormat(opaque_ ? QImage::Format_RGB32
                                                                               : QImage::Format_ARGB32_Premultiplied);
        if (converted.isNull())
            return false;
        const auto* px = reinterpret_cast<const QRgb*>(converted.constScanLine(0));
        into([&](int k) { return spread(px[k]); });
        return true;
    }
    }
}

bool LineReader::reduce(int y, const int* x, int count, const Axis& across, bool pairs, int at, Sums* line)
{
    const auto* px = reinterpret_cast<const QRgba64*>(picture_.constScanLine(y));
    const auto into = [&](const auto& colours) { reduceAcross(colours, count, across, pairs, at, line); };
    switch (picture_.format()) {
    case QImage::Format_RGBA64_Premultiplied:
        into([&](int k) { return spread(px[x[k]]); });
        return true;
    case QImage::Format_RGBX64:
        into([&](int k) { return spread(QRgba64::fromRgba64(quint64(px[x[k]]) | 0xffff000000000000ull)); });
        return true;
    case QImage::Format_Grayscale16: {
        const auto* grey = reinterpret_cast<const quint16*>(px);
        into([&](int k) {
            const quint64 g = grey[x[k]];
            return Sums{g * 0x0000000100000001ull, g | 0x0000ffff00000000ull};
        });
        return true;
    }
    case QImage::Format_RGBA64:
        // (Qt 6.4 premultiplies the alpha itself too when it converts RGBA64
        // to RGBA64_Premultiplied: the colours are premultiplied here.)
        into([&](int k) { return spread(premultiplied(px[x[k]])); });
        return true;
    default: {
        // Any other format of more than 8 bits a colour as QImage converts
        // it to 16 bits a colour, premultiplied here.
        const QImage converted = gathered(y, x, count).convertToFormat(QImage::Format_RGBA64);
        if (converted.isNull())
            return false;
        const auto* deep = reinterpret_cast<const QRgba64*>(converted.constScanLine(0));
        into([&](int k) { return spread(premultiplied(deep[k])); });
        return true;
    }
    }
}

// A line of sums of kWhole * kWhole parts of each colour, as 8-bit
// premultiplied pixels: each colour its mean, rounded (of 16-bit colours,
// divided by 257 too); alpha 255 when `opaque`.
void writeMeans(const Sums* sums, size_t width, bool deep, bool opaque, QRgb* to)
{
    constexpr quint64 kWholes = quint64(kWhole) * kWhole;
    if (!deep) {
        // Two colours a word at a time, halves added to be rounded; a colour
        // is no more than its alpha, as no pixel summed has one more.
        constexpr quint64 half = (kWholes / 2) * 0x0000000100000001ull;
        const QRgb alpha = opaque ? 0xff000000u : 0u;
        for (size_t i = 0; i < width; ++i) {
            const quint64 br = ((sums[i].lo + half) >> 16) & 0x000000ff000000ffull;
            const quint64 ga = ((sums[i].hi + half) >> 16) & 0x000000ff000000ffull;
            to[i] = QRgb(br | (br >> 16)) | QRgb(ga | (ga >> 16)) << 8 | alpha;
        }
        return;
    }
    const auto mean = [](quint64 lane) {
        constexpr quint64 divisor = kWholes * 257;
        return int(((lane & 0xffffffffu) + divisor / 2) / divisor);
    };
    for (size_t i = 0; i < width; ++i) {
        const int a = opaque ? 255 : mean(sums[i].hi >> 32);
        // premultiplied: no colour above its alpha
        to[i] = qRgba(std::min(a, mean(sums[i].lo)), std::min(a, mean(sums[i].hi)), std::min(a, mean(sums[i].lo >> 32)),
                      a);
    }
}

// `picture` reduced to `size` (no larger than it on either side): of a side
// more than twice as large only twice the new size of its pixels are read,
// and the pixels read are averaged in fixed point, premultiplied, at 8 bits
// a colour or at 16 for a picture of more; 32 bits a pixel, as
// smoothlyScaled gives. The lines skipped are never read, and of a line
// only a piece of the pixels read is ever held in another format. A null
// picture when there is no memory for it. `Sum` holds a line's sums across:
// quint64 of 8-bit colours, Sums of 16-bit ones.
template <typename Sum>
QImage averagedDown(const QImage& picture, QSize size, LineReader& reader)
{
    QImage out(size, picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (out.isNull())
        return out;
    // What a converted copy of it keeps.
    out.setDotsPerMeterX(picture.dotsPerMeterX());
    out.setDotsPerMeterY(picture.dotsPerMeterY());
    out.setColorSpace(picture.colorSpace());
    const Axis across = axis(picture.width(), size.width());
    const Axis down = axis(picture.height(), size.height());
    const int readAcross = int(across.picked.size());
    const bool pairs = readAcross == 2 * size.width();
    // What a line's sums are multiplied by down, to kWhole a new pixel.
    const quint32 acrossWhole = pairs ? kWhole / 2 : 1;

    // The sums of the line read, reduced across; of the new line being made
    // and of the one after it, each set by the first line read into it.
    const size_t width = size_t(size.width());
    std::vector<Sum> line(width + 1);
    std::vector<Sums> sums(width), nextSums(width);
    bool sumsSet = false, nextSet = false;
    const auto add = [&](std::vector<Sums>& to, bool& set, quint32 weight) {
        if (set) {
            for (size_t i = 0; i < width; ++i)
                to[i] += weight * widened(line[i]);
        } else {
            for (size_t i = 0; i < width; ++i)
                to[i] = weight * widened(line[i]);
            set = true;
        }
    };
    const auto write = [&](int y) {
        writeMeans(sums.data(), width, reader.deep(), out.format() == QImage::Format_RGB32,
                   reinterpret_cast<QRgb*>(out.scanLine(y)));
    };

    int making = 0;
    for (size_t j = 0; j < down.picked.size(); ++j) {
        if (!pairs)
            std::fill(line.begin(), line.end(), Sum());
        for (int at = 0; at < readAcross; at += kPieceOfLine) {
            const int count = std::min(kPieceOfLine, readAcross - at);
            if (!reader.reduce(down.picked[j], across.picked.data() + at, count, across, pairs, at, line.data()))
                return QImage();
        }
        if (down.into[j] != making) {
            write(making);
            sums.swap(nextSums);
            sumsSet = nextSet;
            nextSet = false;
            making = down.into[j];
        }
        add(sums, sumsSet, down.first[j] * acrossWhole);
        if (down.second[j] > 0)
            add(nextSums, nextSet, down.second[j] * acrossWhole);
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
        // reduced to no more than its new size on each side, in 32 bits,
        // reading only the lines and pixels it averages, so nothing but the
        // reduced copy is made of it whole; a picture no larger on either
        // side is taken whole into 32 bits, which takes no more than the
        // result.
        const QSize down(std::min(source.width(), to.width()), std::min(source.height(), to.height()));
        if (down != source.size()) {
            LineReader reader(source);
            source = reader.deep() ? averagedDown<Sums>(source, down, reader) : averagedDown<quint64>(source, down, reader);
        } else {
            source.convertTo(source.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        }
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
