/*
 * Draws the designer's four sample pictures with QPainter. Each picture is built once, inside a
 * function-local static on the first call, and every later call returns that stored image. The
 * portrait and the two barcode samples are opaque RGB32 images filled before painting. The logo is
 * ARGB32, cleared to transparent so that only the shield and the star cover it.
 */
#include "designer/SamplePictures.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace lumadex {

QImage placeholderPortrait()
{
    static const QImage img = [] {
        QImage im(144, 156, QImage::Format_RGB32);
        im.fill(QColor(126, 146, 170));
        QPainter p(&im);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(222, 230, 238));
        // Shoulders, then the head above them.
        QPainterPath body;
        // Starts at the bottom-left corner, curves up to the top centre (72, 104) and down to the
        // bottom-right, then closes along the image's bottom edge.
        body.moveTo(14, 156);
        body.cubicTo(14, 118, 40, 104, 72, 104);
        body.cubicTo(104, 104, 130, 118, 130, 156);
        body.closeSubpath();
        p.drawPath(body);
        // The head spans y 30..96, which leaves an 8-pixel gap above the shoulders' top at 104.
        p.drawEllipse(QRectF(44, 30, 56, 66));
        return im;
    }();
    return img;
}

QImage sampleLogo()
{
    static const QImage img = [] {
        QImage im(100, 98, QImage::Format_ARGB32);
        im.fill(Qt::transparent);
        QPainter p(&im);
        p.setRenderHint(QPainter::Antialiasing);
        // A shield with a star: the look of a school's crest.
        QPainterPath shield;
        shield.moveTo(50, 4);
        shield.lineTo(92, 16);
        shield.cubicTo(92, 58, 74, 82, 50, 94);
        shield.cubicTo(26, 82, 8, 58, 8, 16);
        shield.closeSubpath();
        p.setPen(QPen(QColor(150, 110, 20), 3));
        p.setBrush(QColor(24, 64, 140));
        p.drawPath(shield);
        QPainterPath star;
        // Ten vertices around (50, 46), 36 degrees apart starting straight up, alternate outer
        // radius 28 (even i) and inner radius 12; i = 0 gives (50, 18), the top tip.
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? 12 : 28;
            const double a = -M_PI / 2 + i * M_PI / 5;
            const QPointF pt(50 + r * std::cos(a), 46 + r * std::sin(a));
            if (i == 0)
                star.moveTo(pt);
            else
                star.lineTo(pt);
        }
        star.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(236, 196, 60));
        p.drawPath(star);
        return im;
    }();
    return img;
}

QImage linearBarcodeSample()
{
    static const QImage img = [] {
        QImage im(159, 36, QImage::Format_RGB32);
        im.fill(Qt::white);
        QPainter p(&im);
        // Bars and spaces of one to four modules, two pixels a module.
        static const int widths[] = {2, 1, 1, 2, 3, 1, 1, 1, 2, 2, 1, 3, 1, 1, 2, 1, 4, 1, 1, 2, 2, 1,
                                     1, 3, 2, 1, 1, 2, 1, 1, 3, 2, 1, 1, 2, 1, 1, 4, 2, 1, 1, 2, 3};
        int x = 8;
        bool bar = true;
        for (int w : widths) {
            // Modules to pixels: 1 gives 1, 2 gives 4, 3 gives 5 (9 / 2 = 4, plus 1), 4 gives 7.
            const int px = w * 3 / 2 + (w > 1 ? 1 : 0);
            if (bar)
                p.fillRect(x, 3, px, 30, Qt::black);
            x += px;
            bar = !bar;
            // A bar starts at x 150 or less and is at most 7 wide, so it ends by 157, inside the
            // 159-pixel width.
            if (x > 150)
                break;
        }
        return im;
    }();
    return img;
}

QImage qrSymbolSample()
{
    static const QImage img = [] {
        // 21 x 21 modules of 4 pixels, without quiet zone.
        constexpr int n = 21, m = 4;
        QImage im(n * m, n * m, QImage::Format_RGB32);
        im.fill(Qt::white);
        QPainter p(&im);
        auto finder = [&](int cx, int cy) {
            p.fillRect(cx * m, cy * m, 7 * m, 7 * m, Qt::black);
            p.fillRect((cx + 1) * m, (cy + 1) * m, 5 * m, 5 * m, Qt::white);
            p.fillRect((cx + 2) * m, (cy + 2) * m, 3 * m, 3 * m, Qt::black);
        };
        // True inside the three 8 x 8 corner blocks: the 7 x 7 finder plus its one-module
        // separator, which stays white.
        auto inFinder = [](int x, int y) {
            return (x < 8 && y < 8) || (x >= n - 8 && y < 8) || (x < 8 && y >= n - 8);
        };
        quint32 seed = 0x2545F491u;
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                // The state advances for every module, skipped ones included, so each module's bit
                // depends only on its position, and the fixed seed gives the same picture in every
                // run.
                seed = seed * 1664525u + 1013904223u;
                if (inFinder(x, y))
                    continue;
                const bool timing = (x == 6 || y == 6);
                // Row 6 and column 6 alternate, dark where x + y is even; every other module takes
                // bit 24 of the state.
                const bool dark = timing ? ((x + y) % 2 == 0) : ((seed >> 24) & 1);
                if (dark)
                    p.fillRect(x * m, y * m, m, m, Qt::black);
            }
        }
        // Finders are drawn after the loop as nested squares of 7, 5 and 3 modules: black, white,
        // black.
        finder(0, 0);
        finder(n - 7, 0);
        finder(0, n - 7);
        return im;
    }();
    return img;
}

} // namespace lumadex
