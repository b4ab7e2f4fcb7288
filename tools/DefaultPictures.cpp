/*
 * Draws the starter pictures of a program folder with QPainter and saves each into an images
 * folder unless a file of that name is already there. Each drawing helper paints one picture on a
 * canvas, transparent for overlays and opaque white for backgrounds. writeDefaultPictures pairs
 * each file name with its helper and an output format. Because existing files are skipped, a
 * second call keeps every picture already in place, and the returned names list only what this
 * call wrote.
 */
#include "tools/DefaultPictures.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace lumadex {

namespace {

const QColor kNavy(22, 52, 98);
const QColor kGold(214, 168, 52);

QImage canvas(int w, int h, bool transparent)
{
    // Transparent canvases use ARGB so overlays keep their alpha; the opaque ones are the pictures
    // saved as JPEG, which stores no alpha, and they start white.
    QImage img(w, h, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    img.fill(transparent ? Qt::transparent : Qt::white);
    return img;
}

QImage crest(const QColor& field, const QColor& edge, const QString& letter)
{
    QImage img = canvas(200, 200, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shield;
    // A shield within the 200-pixel square: a peak at (100, 8), shoulders at x 16 and 184 on y 36,
    // and curved sides meeting at (100, 192); half of the 10-pixel edge pen still fits inside the
    // canvas.
    shield.moveTo(100, 8);
    shield.lineTo(184, 36);
    shield.cubicTo(184, 120, 150, 170, 100, 192);
    shield.cubicTo(50, 170, 16, 120, 16, 36);
    shield.closeSubpath();
    p.setPen(QPen(edge, 10));
    p.setBrush(field);
    p.drawPath(shield);
    p.setPen(edge);
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPixelSize(96);
    f.setBold(true);
    p.setFont(f);
    // The letter is centred in the shield's upper part, above its narrowing tip.
    p.drawText(QRect(16, 20, 168, 150), Qt::AlignCenter, letter);
    return img;
}

QImage signature()
{
    QImage img = canvas(300, 120, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Round caps and joins keep the ends and corners of the 4-pixel stroke smooth, like pen ink.
    p.setPen(QPen(QColor(20, 30, 90), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath s;
    s.moveTo(20, 80);
    s.cubicTo(40, 10, 70, 10, 70, 60);
    s.cubicTo(70, 100, 110, 20, 130, 50);
    s.cubicTo(150, 80, 170, 30, 200, 55);
    s.cubicTo(220, 75, 250, 40, 280, 60);
    p.drawPath(s);
    p.drawLine(30, 100, 270, 96);
    return img;
}

QImage stamp()
{
    QImage img = canvas(240, 240, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QColor ink(120, 40, 160, 190);
    p.setPen(QPen(ink, 8));
    p.setBrush(Qt::NoBrush);
    // An outer ring of radius 108 and an inner one of 80 leave a band for the dots and the word.
    p.drawEllipse(QPointF(120, 120), 108, 108);
    p.setPen(QPen(ink, 3));
    p.drawEllipse(QPointF(120, 120), 80, 80);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(26);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(40, 90, 160, 60), Qt::AlignCenter, QStringLiteral("SEKOLAH"));
    // Stars around the ring.
    for (int i = 0; i < 8; ++i) {
        // Eight dots 45 degrees apart on radius 94, between the two rings.
        const double a = i * M_PI / 4;
        p.drawEllipse(QPointF(120 + 94 * qCos(a), 120 + 94 * qSin(a)), 4, 4);
    }
    return img;
}

QImage extraPicture()
{
    QImage img = canvas(200, 200, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        // Ten points alternate between radius 92 and 40, 36 degrees apart and starting straight up
        // at -90 degrees, which outlines a five-pointed star.
        const double r = (i % 2) ? 40 : 92;
        const double a = -M_PI / 2 + i * M_PI / 5;
        const QPointF pt(100 + r * qCos(a), 100 + r * qSin(a));
        if (i == 0)
            star.moveTo(pt);
        else
            star.lineTo(pt);
    }
    star.closeSubpath();
    p.drawPath(star);
    return img;
}

QImage cardSide(bool front)
{
    // 5055 x 3135 twips printed at 300 dpi. The front keeps its bands thin
    // (under 90 twips at the top, 120 at the bottom on every paper), so the
    // starter card's dark texts stand on the light ground.
    QImage img = canvas(1053, 653, false);
    // The canvas follows from the twips: 5055 / 1440 * 300 = 1053.1 and 3135 / 1440 * 300 = 653.1
    // pixels.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, img.width(), img.height());
    g.setColorAt(0, front ? QColor(236, 243, 252) : QColor(244, 244, 238));
    g.setColorAt(1, front ? QColor(200, 220, 245) : QColor(222, 226, 214));
    p.fillRect(img.rect(), g);
    // Band heights are in pixels at 300 dpi: the front's top band of 14 plus its 4-pixel gold line
    // is 18 pixels, 18 / 300 * 1440 = 86.4 twips, under the 90 noted above.
    const int top = front ? 14 : 60;
    const int bottom = front ? 22 : 40;
    p.setPen(Qt::NoPen);
    p.setBrush(kNavy);
    p.drawRect(0, 0, img.width(), top);
    p.setBrush(kGold);
    p.drawRect(0, top, img.width(), front ? 4 : 10);
    // A 3-pixel gold line sits right above the bottom band.
    p.drawRect(0, img.height() - bottom - 3, img.width(), 3);
    p.setBrush(kNavy);
    p.drawRect(0, img.height() - bottom, img.width(), bottom);
    // A soft watermark ring.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 90), 26));
    // The white ring at alpha 90 of 255 lightens the ground it crosses without hiding it.
    p.drawEllipse(QPointF(img.width() * 0.82, img.height() * 0.62), 190, 190);
    return img;
}

QImage placeholderPhoto()
{
    QImage img = canvas(300, 400, false);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(img.rect(), QColor(214, 220, 228));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 160, 175));
    p.drawEllipse(QPointF(150, 150), 70, 80);
    // Corner radii of 90 round the shoulders; the rectangle reaches 50 pixels past the 400-pixel
    // bottom, so only its rounded top shows.
    p.drawRoundedRect(QRectF(45, 250, 210, 200), 90, 90);
    return img;
}

QImage wallpaper()
{
    QImage img = canvas(1920, 1080, false);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(QPointF(1300, 300), 1500);
    g.setColorAt(0, QColor(70, 110, 170));
    g.setColorAt(1, QColor(18, 34, 66));
    p.fillRect(img.rect(), g);
    p.setPen(QPen(QColor(255, 255, 255, 28), 2));
    for (int i = 0; i < 12; ++i)
        p.drawEllipse(QPointF(1500, 760), 120 + i * 70, 120 + i * 70);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(120);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(255, 255, 255, 60));
    p.drawText(QRect(100, 820, 1200, 200), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Lumadex"));
    return img;
}

} // namespace

QStringList writeDefaultPictures(const QString& imagesFolder)
{
    QDir().mkpath(imagesFolder);
    struct Item {
        const char* name;
        QImage (*make)();
        const char* format;
    };
    // Card pictures keep their .gif names; they are read by content.
    const Item items[] = {
        {"logo.gif", [] { return crest(kNavy, kGold, QStringLiteral("L")); }, "PNG"},
        {"logo2.gif", [] { return crest(QColor(150, 30, 40), kGold, QStringLiteral("S")); }, "PNG"},
        {"ttd.gif", signature, "PNG"},
        {"lain.gif", extraPicture, "PNG"},
        {"stempel.gif", stamp, "PNG"},
        {"front.jpg", [] { return cardSide(true); }, "JPEG"},
        {"back.jpg", [] { return cardSide(false); }, "JPEG"},
        {"temp.jpg", placeholderPhoto, "JPEG"},
        {"latar.jpg", wallpaper, "JPEG"},
    };
    QStringList written;
    for (const Item& it : items) {
        const QString path = QDir(imagesFolder).filePath(QString::fromLatin1(it.name));
        // An existing file is never overwritten, so a call on a folder that already holds every
        // picture writes nothing and returns an empty list.
        if (QFileInfo::exists(path))
            continue;
        // PNG is saved at Qt's default quality -1 and JPEG at 92; a failed save is left out of the
        // returned names, and the loop goes on with the next picture.
        if (it.make().save(path, it.format, qstrcmp(it.format, "PNG") == 0 ? -1 : 92))
            written << QString::fromLatin1(it.name);
    }
    return written;
}

} // namespace lumadex
