/*
 * Paints the backup, restore and banner pictures into a pixmap of the requested size. Every
 * coordinate is a share of the width or height, so the drawing scales to any size. The backup and
 * restore pictures share drawDatabaseDrum and the light background. The banner paints its own
 * gradient. windowHeading makes a bold, enlarged label parented to the window.
 */
#include "shell/WindowPictures.h"

#include <QColor>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cmath>

namespace lumadex {

namespace {

const QColor kBackground(0xf4, 0xf7, 0xfb);

// A blue database drum filling `drum`: its top and bottom ellipses are
// capShare of its height, with `rings` rings spaced evenly down its side.
void drawDatabaseDrum(QPainter& p, const QRectF& drum, qreal capShare, int rings)
{
    // cap is the height of each end ellipse; the straight sides run between the two ellipses'
    // centre lines.
    const qreal cap = drum.height() * capShare;
    QLinearGradient g(drum.topLeft(), drum.topRight());
    g.setColorAt(0, QColor(0x1f, 0x4e, 0x9a));
    g.setColorAt(0.45, QColor(0x5b, 0x8f, 0xd8));
    g.setColorAt(1, QColor(0x1a, 0x3f, 0x7e));
    QPainterPath body;
    body.moveTo(drum.left(), drum.top() + cap / 2);
    body.lineTo(drum.left(), drum.bottom() - cap / 2);
    // Starting at 180° and sweeping +180° (counterclockwise in Qt) traces the lower half of the
    // bottom ellipse, from left to right.
    body.arcTo(QRectF(drum.left(), drum.bottom() - cap, drum.width(), cap), 180, 180);
    body.lineTo(drum.right(), drum.top() + cap / 2);
    // A −180° sweep from 0° closes the outline along the lower half of the top ellipse, which the
    // cap drawn last covers.
    body.arcTo(QRectF(drum.left(), drum.top(), drum.width(), cap), 0, -180);
    p.setPen(QPen(QColor(0x12, 0x2e, 0x5c), 1.2));
    p.setBrush(g);
    p.drawPath(body);
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i <= rings; ++i) {
        // Rings divide the height minus one cap evenly. For height 100, cap 26 and two rings, they
        // sit at top+24.67 and top+49.33.
        const qreal y = drum.top() + (drum.height() - cap) * i / (rings + 1.0);
        // drawArc takes sixteenths of a degree, unlike arcTo's degrees; only lower halves are
        // drawn, so the rings read as the drum's front edges.
        p.drawArc(QRectF(drum.left(), y, drum.width(), cap), 180 * 16, 180 * 16);
    }
    p.setBrush(QColor(0x8d, 0xb6, 0xee));
    // The lighter top ellipse comes last so it sits over the body outline and any ring edges.
    p.drawEllipse(QRectF(drum.left(), drum.top(), drum.width(), cap));
}

} // namespace

QPixmap backupPicture(const QSize& size)
{
    QPixmap pm(size);
    pm.fill(kBackground);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width(), h = size.height();

    // The drum takes 8% to 50% of the height, leaving the lower half for the arrow and box.
    const QRectF drum(w * 0.18, h * 0.08, w * 0.64, h * 0.42);
    drawDatabaseDrum(p, drum, 0.26, 2);

    // Arrow going down.
    const qreal cx = w / 2, top = drum.bottom() + h * 0.03, tip = h * 0.76;
    QPainterPath arrow;
    // The shaft runs from 3% below the drum to 8% above the tip. The head then widens from ±0.07w
    // to ±0.17w and ends at 76% of the height, just above the box at 78%.
    arrow.moveTo(cx - w * 0.07, top);
    arrow.lineTo(cx + w * 0.07, top);
    arrow.lineTo(cx + w * 0.07, tip - h * 0.08);
    arrow.lineTo(cx + w * 0.17, tip - h * 0.08);
    arrow.lineTo(cx, tip);
    arrow.lineTo(cx - w * 0.17, tip - h * 0.08);
    arrow.lineTo(cx - w * 0.07, tip - h * 0.08);
    arrow.closeSubpath();
    p.setPen(QPen(QColor(0x1d, 0x6b, 0x2a), 1.2));
    p.setBrush(QColor(0x3c, 0xa8, 0x4c));
    p.drawPath(arrow);

    // Box receiving the copy.
    const QRectF box(w * 0.12, h * 0.78, w * 0.76, h * 0.16);
    QLinearGradient bg(box.topLeft(), box.bottomLeft());
    bg.setColorAt(0, QColor(0xe9, 0xc4, 0x6a));
    bg.setColorAt(1, QColor(0xc2, 0x93, 0x2f));
    p.setPen(QPen(QColor(0x7a, 0x5a, 0x14), 1.2));
    p.setBrush(bg);
    p.drawRoundedRect(box, 3, 3);
    p.drawLine(QPointF(box.left() + box.width() * 0.3, box.top() + box.height() * 0.5),
               QPointF(box.right() - box.width() * 0.3, box.top() + box.height() * 0.5));
    return pm;
}

QPixmap restorePicture(const QSize& size)
{
    QPixmap pm(size);
    pm.fill(kBackground);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width(), h = size.height();

    // Turning arrow behind the drum.
    const QRectF ring(w * 0.1, h * 0.16, w * 0.8, h * 0.68);
    // The pen width scales with w; the flat cap keeps the arc's ends square where the head
    // attaches.
    p.setPen(QPen(QColor(0xd9, 0x7a, 0x1c), w * 0.07, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    // The arc starts at 110° and sweeps 290°, ending at 40°, so a 70° gap is left open at the
    // upper right.
    p.drawArc(ring, 110 * 16, 290 * 16);
    // Arrow head at the arc's start, pointing along the turn.
    const qreal a = qDegreesToRadians(110.0);
    // The point on the ring at 110°; the sine is subtracted because screen y grows downward.
    const QPointF end(ring.center().x() + ring.width() / 2 * std::cos(a),
                      ring.center().y() - ring.height() / 2 * std::sin(a));
    QPainterPath head;
    head.moveTo(end + QPointF(-w * 0.02, -h * 0.08));
    // The head's tip lies 0.15w to the right of the arc's end, with a base 0.16h tall.
    head.lineTo(end + QPointF(w * 0.15, 0));
    head.lineTo(end + QPointF(-w * 0.02, h * 0.08));
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd9, 0x7a, 0x1c));
    p.drawPath(head);

    // The drum is drawn after the arc and head so it sits in front of them.
    drawDatabaseDrum(p, QRectF(w * 0.3, h * 0.3, w * 0.4, h * 0.4), 0.28, 1);
    return pm;
}

QPixmap bannerPicture(const QSize& size)
{
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The pixmap is not pre-filled; this wash's fillRect covers the whole rect instead.
    QLinearGradient wash(0, 0, size.width(), 0);
    wash.setColorAt(0, QColor(176, 203, 235));
    wash.setColorAt(0.55, QColor(222, 234, 248));
    wash.setColorAt(1, QColor(246, 249, 253));
    p.fillRect(pm.rect(), wash);
    p.setPen(QPen(QColor(255, 255, 255, 150), 2));
    // Four circles are centred at (w−2h, 2h) with radii 2h to 5h. With h = 60 the centre is 120
    // below the top, so the first circle just touches the top edge and the larger ones cross the
    // band.
    for (int i = 0; i < 4; ++i) {
        const int r = size.height() * (2 + i);
        p.drawEllipse(QPoint(size.width() - size.height() * 2, size.height() * 2), r, r);
    }
    p.setPen(QColor(120, 150, 190));
    // The line is drawn at height−1 so it stays inside the pixmap.
    p.drawLine(0, size.height() - 1, size.width(), size.height() - 1);
    return pm;
}

QLabel* windowHeading(QWidget* window, const char* name, const QString& text)
{
    // Parented to window, so the window deletes the label with itself.
    auto* heading = new QLabel(text, window);
    heading->setObjectName(QString::fromUtf8(name));
    QFont big = heading->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.6);
    heading->setFont(big);
    return heading;
}

} // namespace lumadex
