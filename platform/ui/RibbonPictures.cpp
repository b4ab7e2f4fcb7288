/*
 * Draws the program's ribbon button pictures as flat icons in code. ribbonPicture checks the
 * number and size, makes a transparent square pixmap of size times the device pixel ratio, and
 * scales a painter so a 32 x 32 design space fills it. It then hands the painter to draw, which
 * picks the picture by number and builds it from small helpers for rounded rectangles, lines,
 * circles, paths, pages, badges, people, cylinders, gears and text. Within a picture, later shapes
 * cover earlier ones, so the order of calls inside each case sets what shows in front.
 * ribbonPictures calls ribbonPicture for numbers 1 to the count in turn, so element i - 1 holds
 * picture i.
 */
#include "platform/ui/RibbonPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace lumadex {

namespace {

// Flat colours of the set.
const QColor kBlue(0x2f, 0x7b, 0xd6);
const QColor kBlueDark(0x1d, 0x5a, 0xa8);
const QColor kBlueLight(0xd6, 0xe7, 0xfb);
const QColor kGreen(0x21, 0xa3, 0x66);
const QColor kGreenDark(0x16, 0x74, 0x48);
const QColor kExcel(0x1d, 0x6f, 0x42);
const QColor kOrange(0xf3, 0x9c, 0x12);
const QColor kOrangeDark(0xd3, 0x7a, 0x06);
const QColor kRed(0xe0, 0x4b, 0x3c);
const QColor kRedDark(0xb0, 0x33, 0x27);
const QColor kYellow(0xf6, 0xc3, 0x44);
const QColor kYellowDark(0xd9, 0x9e, 0x1c);
const QColor kPurple(0x8e, 0x5b, 0xc4);
const QColor kSlate(0x4a, 0x56, 0x68);
const QColor kSlateLight(0x8b, 0x96, 0xa6);
const QColor kGrey(0xc9, 0xcf, 0xd8);
const QColor kPaper(0xfb, 0xfc, 0xfe);
const QColor kSky(0x8f, 0xcf, 0xf5);
const QColor kSkin(0xf4, 0xc7, 0x9d);

// Drawing helpers; the painter works in a 32 x 32 coordinate space.

// Fills with `fill`; edges with `edge` at the given width, or not at all
// when no edge colour is given.
void fillAndEdge(QPainter& p, const QColor& fill, const QColor& edge, qreal width)
{
    // The brush is always set, but the pen only for a valid colour; a default-constructed QColor
    // is invalid, so callers that leave out the edge get a fill with no outline.
    p.setBrush(fill);
    if (edge.isValid())
        p.setPen(QPen(edge, width));
    else
        p.setPen(Qt::NoPen);
}

// The same radius is used for x and y corners; with no edge colour given, the default invalid
// QColor makes this a plain filled shape.
void roundRect(QPainter& p, const QRectF& r, qreal radius, const QColor& fill, const QColor& edge = QColor(),
               qreal width = 1.2)
{
    fillAndEdge(p, fill, edge, width);
    p.drawRoundedRect(r, radius, radius);
}

// Round caps reach half the width past each end point, so a 2-unit line from a to b looks 1 unit
// longer at both ends. Only the pen is set; drawLine does not use the brush.
void line(QPainter& p, QPointF a, QPointF b, const QColor& c, qreal w = 2.0)
{
    p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(a, b);
}

// r is the radius about centre c, so the shape covers a box 2r wide.
void circle(QPainter& p, QPointF c, qreal r, const QColor& fill, const QColor& edge = QColor(), qreal w = 1.2)
{
    fillAndEdge(p, fill, edge, w);
    p.drawEllipse(c, r, r);
}

// A path through the points, closed when asked.
QPainterPath pathThrough(std::initializer_list<QPointF> points, bool closed)
{
    // The first point moves to the start and each later one draws a line, told apart by the path
    // still being empty; an empty list gives an empty path.
    QPainterPath path;
    for (const QPointF& pt : points) {
        if (path.elementCount() == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    // closeSubpath adds the edge from the last point back to the first, so a closed shape needs no
    // repeated start point.
    if (closed)
        path.closeSubpath();
    return path;
}

// A closed shape through the points, filled and edged.
void shape(QPainter& p, std::initializer_list<QPointF> points, const QBrush& fill, const QPen& edge)
{
    p.setBrush(fill);
    p.setPen(edge);
    p.drawPath(pathThrough(points, true));
}

// An open stroke through the points, with round ends and corners.
void stroke(QPainter& p, std::initializer_list<QPointF> points, const QColor& c, qreal w)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(pathThrough(points, false));
}

// A sheet of paper with a folded corner.
void page(QPainter& p, const QRectF& r, const QColor& fill = kPaper, const QColor& edge = kSlateLight)
{
    // The outline cuts the top-right corner at 7 units. For r = (6, 3, 20, 26) the right edge is
    // 26, so it runs through (19, 3) and (26, 10); the grey triangle with its inner corner at (19,
    // 10) is the folded flap, drawn second so it lies on top.
    const qreal fold = 7;
    const QPen pen(edge, 1.2, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin);
    const QPointF foldTop(r.right() - fold, r.top()), foldSide(r.right(), r.top() + fold);
    shape(p, {r.topLeft(), foldTop, foldSide, r.bottomRight(), r.bottomLeft()}, fill, pen);
    shape(p, {foldTop, {foldTop.x(), foldSide.y()}, foldSide}, kGrey, pen);
}

// A round badge with a white sign in it, at the lower right.
enum class Sign { Plus, Down, Up, Check, Back };
void badge(QPainter& p, QPointF c, qreal r, const QColor& fill, Sign sign)
{
    // The white disc one unit wider is drawn first, leaving a white ring that parts the badge from
    // the picture beneath.
    circle(p, c, r + 1.0, Qt::white);
    circle(p, c, r, fill);
    // The sign's arms reach s = 0.55 r from the centre; for r = 5.5 that is about 3 units.
    const qreal s = r * 0.55;
    QPen pen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Each sign is drawn with the same white 2-unit pen and no fill; Down and Up are mirror
    // images, a shaft with two strokes meeting at its tip.
    switch (sign) {
    case Sign::Plus:
        p.drawLine(QPointF(c.x() - s, c.y()), QPointF(c.x() + s, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - s), QPointF(c.x(), c.y() + s));
        break;
    case Sign::Down:
        p.drawLine(QPointF(c.x(), c.y() - s), QPointF(c.x(), c.y() + s));
        p.drawLine(QPointF(c.x() - s * 0.8, c.y() + s * 0.2), QPointF(c.x(), c.y() + s));
        p.drawLine(QPointF(c.x() + s * 0.8, c.y() + s * 0.2), QPointF(c.x(), c.y() + s));
        break;
    case Sign::Up:
        p.drawLine(QPointF(c.x(), c.y() + s), QPointF(c.x(), c.y() - s));
        p.drawLine(QPointF(c.x() - s * 0.8, c.y() - s * 0.2), QPointF(c.x(), c.y() - s));
        p.drawLine(QPointF(c.x() + s * 0.8, c.y() - s * 0.2), QPointF(c.x(), c.y() - s));
        break;
    case Sign::Check:
        p.drawLine(QPointF(c.x() - s, c.y()), QPointF(c.x() - s * 0.2, c.y() + s * 0.75));
        p.drawLine(QPointF(c.x() - s * 0.2, c.y() + s * 0.75), QPointF(c.x() + s, c.y() - s * 0.6));
        break;
    case Sign::Back: {
        QRectF arc(c.x() - s, c.y() - s, 2 * s, 2 * s);
        // Qt arc angles are in sixteenths of a degree, positive counterclockwise; starting at the
        // top and sweeping -270 degrees runs clockwise three quarters round, leaving the
        // upper-left quarter open. The two strokes that follow start from the arc's top end and
        // form the arrow head.
        p.drawArc(arc, 90 * 16, -270 * 16);
        p.drawLine(QPointF(c.x(), c.y() - s), QPointF(c.x() + s * 0.6, c.y() - s - s * 0.55));
        p.drawLine(QPointF(c.x(), c.y() - s), QPointF(c.x() + s * 0.6, c.y() - s + s * 0.6));
        break;
    }
    }
}

// Head and shoulders of a person, centred at x, head centre at y.
void person(QPainter& p, qreal x, qreal y, qreal scale, const QColor& body)
{
    // The head has radius 4.6 x scale; the torso starts 5.6 x scale below the head centre, is 8 x
    // scale high and spans 8.5 x scale either side. For scale 1.35 at y = 10 the head radius is
    // about 6.2 and the torso runs from about 17.6 to 28.4.
    circle(p, QPointF(x, y), 4.6 * scale, kSkin, kOrangeDark.darker(130), 0.8);
    QPainterPath torso;
    const qreal w = 8.5 * scale, top = y + 5.6 * scale, h = 8.0 * scale;
    torso.moveTo(x - w, top + h);
    // Both control points sit on the torso's top line, so the curve makes rounded shoulders;
    // closeSubpath then draws the flat bottom.
    torso.cubicTo(x - w, top, x + w, top, x + w, top + h);
    torso.closeSubpath();
    p.setBrush(body);
    p.setPen(Qt::NoPen);
    p.drawPath(torso);
}

// A database cylinder.
void cylinder(QPainter& p, const QRectF& r, const QColor& fill, const QColor& edge)
{
    // eh is the height of the end ellipses. The body runs down the left side, along the lower half
    // of the bottom ellipse (arcTo takes degrees here: from 180 sweeping 180), up the right side
    // and back across the top.
    const qreal eh = 5;
    QPainterPath body;
    body.moveTo(r.left(), r.top() + eh / 2);
    body.lineTo(r.left(), r.bottom() - eh / 2);
    body.arcTo(QRectF(r.left(), r.bottom() - eh, r.width(), eh), 180, 180);
    body.lineTo(r.right(), r.top() + eh / 2);
    body.closeSubpath();
    // A horizontal gradient, darker at both sides and lightest at 45 percent across, gives the
    // body a rounded look.
    QLinearGradient g(r.left(), 0, r.right(), 0);
    g.setColorAt(0, fill.darker(108));
    g.setColorAt(0.45, fill.lighter(118));
    g.setColorAt(1, fill.darker(118));
    p.setBrush(g);
    p.setPen(QPen(edge, 1.1));
    p.drawPath(body);
    // Two lower-half arcs at 38 and 68 percent of the height draw the bands between stacked
    // layers.
    for (qreal y : {r.top() + r.height() * 0.38, r.top() + r.height() * 0.68}) {
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(r.left(), y - eh / 2, r.width(), eh), 180 * 16, 180 * 16);
    }
    // The top ellipse is drawn last so it covers the flat top of the body path.
    p.setBrush(fill.lighter(135));
    p.drawEllipse(QRectF(r.left(), r.top(), r.width(), eh));
}

// A framed landscape picture.
void landscape(QPainter& p, const QRectF& r, bool frame)
{
    if (frame)
        roundRect(p, r, 1.5, QColor(0xa0, 0x6a, 0x3c), QColor(0x7a, 0x4c, 0x26), 1.0);
    // A framed picture is inset 2.5 units inside its frame; an unframed one uses the whole
    // rectangle.
    const QRectF in = frame ? r.adjusted(2.5, 2.5, -2.5, -2.5) : r;
    // The clip keeps sun and hills inside the picture; it is restored before the unframed border
    // below so that border is not clipped away.
    p.save();
    p.setClipRect(in);
    QLinearGradient sky(0, in.top(), 0, in.bottom());
    sky.setColorAt(0, kSky.lighter(110));
    sky.setColorAt(1, kSky.darker(105));
    p.fillRect(in, sky);
    circle(p, QPointF(in.right() - in.width() * 0.25, in.top() + in.height() * 0.28), in.height() * 0.14, kYellow);
    const qreal x1 = in.left() + in.width() * 0.35, x2 = in.left() + in.width() * 0.7;
    shape(p, {in.bottomLeft(), {x1, in.top() + in.height() * 0.38}, {x2, in.bottom()}}, kGreenDark, Qt::NoPen);
    // This hill's far corner lies 2 units past the right edge so its slope still meets the bottom
    // right; the clip cuts the overshoot.
    shape(p, {{x1, in.bottom()}, {x2, in.top() + in.height() * 0.55}, {in.right() + 2, in.bottom()}}, kGreen,
          Qt::NoPen);
    p.restore();
    if (!frame) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kSlate, 1.2));
        p.drawRect(r);
    }
}

// A gear centred at c.
void gear(QPainter& p, QPointF c, qreal r, const QColor& fill, const QColor& edge)
{
    QPainterPath g;
    const int teeth = 8;
    // Sixteen steps go round the circle at pi/8 each: even steps sit at radius r (teeth), odd ones
    // at 0.78 r (gaps). Each step spans about 0.36 of its 0.39 radians, so short radial edges join
    // tooth to gap.
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal a0 = (i * M_PI) / teeth - M_PI / (teeth * 2.2);
        const qreal a1 = (i * M_PI) / teeth + M_PI / (teeth * 2.2);
        const qreal rr = (i % 2 == 0) ? r : r * 0.78;
        const QPointF p0(c.x() + rr * qCos(a0), c.y() + rr * qSin(a0));
        const QPointF p1(c.x() + rr * qCos(a1), c.y() + rr * qSin(a1));
        if (i == 0)
            g.moveTo(p0);
        else
            g.lineTo(p0);
        g.lineTo(p1);
    }
    g.closeSubpath();
    // The centre hole is a second subpath of radius 0.34 r; the odd-even fill rule leaves it
    // unpainted.
    g.addEllipse(c, r * 0.34, r * 0.34);
    g.setFillRule(Qt::OddEvenFill);
    p.setBrush(fill);
    p.setPen(QPen(edge, 1.0));
    p.drawPath(g);
}

void text(QPainter& p, const QRectF& r, const QString& s, const QColor& c, qreal px, bool bold = true)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // Pixel size is rounded and kept at least 1, so tiny requests still give a valid font.
    f.setPixelSize(qMax(1, qRound(px)));
    f.setBold(bold);
    p.setFont(f);
    p.setPen(c);
    // The text is centred in r both ways and drawn with the pen colour c.
    p.drawText(r, Qt::AlignCenter, s);
}

// One spreadsheet: green tab with an X and a grid beside it.
void sheet(QPainter& p)
{
    // The white grid sheet is drawn first on the right; the green tab with its white X then covers
    // the sheet's left part.
    roundRect(p, QRectF(10, 4, 19, 24), 1.5, Qt::white, kExcel, 1.2);
    p.setPen(QPen(kExcel.lighter(160), 1.0));
    for (qreal y : {10.0, 16.0, 22.0})
        p.drawLine(QPointF(11, y), QPointF(28, y));
    p.drawLine(QPointF(19.5, 5), QPointF(19.5, 27));
    roundRect(p, QRectF(3, 8, 15, 16), 1.5, kExcel);
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7, 12), QPointF(14, 20));
    p.drawLine(QPointF(14, 12), QPointF(7, 20));
}

// n is matched against the RibbonPicture numbers; any other value draws nothing, leaving the
// pixmap transparent. All coordinates are in the 32 x 32 design space.
void draw(QPainter& p, int n)
{
    switch (n) {
    case PicNewDocument:
        page(p, QRectF(6, 3, 20, 26));
        for (qreal y : {13.0, 17.0, 21.0})
            line(p, QPointF(10, y), QPointF(22, y), kGrey, 1.6);
        badge(p, QPointF(24, 24), 5.5, kGreen, Sign::Plus);
        break;
    case PicOpenFolder: {
        roundRect(p, QRectF(3, 7, 22, 19), 2, kYellowDark);
        roundRect(p, QRectF(3, 5, 10, 5), 1.5, kYellowDark);
        page(p, QRectF(7, 9, 16, 13));
        // The front flap is drawn last, slanting over the lower part of the page so the page only
        // peeks out above it.
        shape(p, {{3, 26}, {7.5, 14}, {29, 14}, {25, 26}}, kYellow, QPen(kYellowDark, 1.0));
        break;
    }
    case PicSave:
        roundRect(p, QRectF(4, 4, 24, 24), 2.5, kBlue, kBlueDark);
        roundRect(p, QRectF(9, 4, 14, 9), 1, kPaper);
        roundRect(p, QRectF(18, 5.5, 3, 6), 0.5, kBlueDark);
        roundRect(p, QRectF(8, 17, 16, 11), 1, kBlueLight);
        break;
    case PicSearch:
        circle(p, QPointF(13, 13), 8, kBlueLight, kSlate, 2.6);
        line(p, QPointF(19, 19), QPointF(27, 27), kSlate, 4.2);
        break;
    case PicEdit: {
        page(p, QRectF(4, 4, 18, 24));
        // The pencil is drawn upright about (20, 16), body from -13 to 7, tip to 12, red end from
        // -15, then turned 45 degrees clockwise; restore returns to the unrotated space.
        p.save();
        p.translate(20, 16);
        p.rotate(45);
        roundRect(p, QRectF(-3, -13, 6, 20), 1, kOrange, kOrangeDark, 1.0);
        shape(p, {{-3, 7}, {3, 7}, {0, 12}}, kSkin, QPen(kOrangeDark, 1.0));
        roundRect(p, QRectF(-3, -15, 6, 3), 1, kRed);
        p.restore();
        break;
    }
    case PicReset: {
        roundRect(p, QRectF(5, 7, 22, 3.5), 1.2, kRed, kRedDark, 1.0);
        roundRect(p, QRectF(12.5, 3.5, 7, 4), 1.2, kRed, kRedDark, 1.0);
        // The gradient runs across the can's width, lighter on the left.
        QLinearGradient g(7, 0, 25, 0);
        g.setColorAt(0, kRed.lighter(105));
        g.setColorAt(1, kRedDark);
        shape(p, {{7.5, 11.5}, {24.5, 11.5}, {23, 28.5}, {9, 28.5}}, g, QPen(kRedDark, 1.0));
        for (qreal x : {12.5, 16.0, 19.5})
            line(p, QPointF(x, 14.5), QPointF(x, 25.5), QColor(255, 255, 255, 190), 1.6);
        break;
    }
    case PicBackup:
        cylinder(p, QRectF(5, 4, 18, 23), kBlue, kBlueDark);
        badge(p, QPointF(23.5, 23.5), 6.5, kGreen, Sign::Down);
        break;
    case PicRestore:
        cylinder(p, QRectF(5, 4, 18, 23), kBlue, kBlueDark);
        badge(p, QPointF(23.5, 23.5), 6.5, kOrange, Sign::Back);
        break;
    case PicUser:
        person(p, 16, 10, 1.35, kBlue);
        break;
    case PicUsers:
        person(p, 21, 9, 1.1, kBlueDark);
        person(p, 12, 12, 1.25, kBlue);
        break;
    case PicCalendar:
        roundRect(p, QRectF(4, 6, 24, 22), 2.5, kPaper, kSlateLight);
        roundRect(p, QRectF(4, 6, 24, 6), 2.5, kRed);
        line(p, QPointF(10, 4), QPointF(10, 9), kSlate, 2);
        line(p, QPointF(22, 4), QPointF(22, 9), kSlate, 2);
        // Three rows of four cells at x = 7, 12, 17, 22 and y = 14.5, 18.8, 23.1; only the cell in
        // row 1, column 2 is red.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                roundRect(p, QRectF(7 + c * 5, 14.5 + r * 4.3, 3.2, 2.8), 0.5, r == 1 && c == 2 ? kRed : kGrey);
        break;
    case PicChart:
        line(p, QPointF(4, 28), QPointF(28, 28), kSlate, 1.6);
        roundRect(p, QRectF(6, 17, 5, 10), 1, kBlue);
        roundRect(p, QRectF(13.5, 9, 5, 18), 1, kGreen);
        roundRect(p, QRectF(21, 13, 5, 14), 1, kOrange);
        break;
    case PicMail:
        roundRect(p, QRectF(3, 8, 26, 17), 2, kPaper, kBlueDark);
        stroke(p, {{4, 9}, {16, 18}, {28, 9}}, kBlueDark, 1.4);
        break;
    case PicLock:
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kSlateLight, 3));
        p.drawArc(QRectF(9, 3, 14, 16), 0, 180 * 16);
        line(p, QPointF(9, 11), QPointF(9, 15), kSlateLight, 3);
        line(p, QPointF(23, 11), QPointF(23, 15), kSlateLight, 3);
        roundRect(p, QRectF(6, 14, 20, 15), 2.5, kYellow, kYellowDark);
        circle(p, QPointF(16, 20.5), 2, kYellowDark.darker(130));
        line(p, QPointF(16, 21), QPointF(16, 25), kYellowDark.darker(130), 2);
        break;
    case PicKey:
        circle(p, QPointF(10, 11), 6.5, kYellow, kYellowDark, 1.2);
        circle(p, QPointF(8.5, 9.5), 2, Qt::white);
        line(p, QPointF(14.5, 15.5), QPointF(26, 27), kYellowDark, 3.4);
        line(p, QPointF(22, 23), QPointF(25, 20), kYellowDark, 3);
        break;
    case PicHome:
        stroke(p, {{3, 16}, {16, 4}, {29, 16}}, kRed, 3.2);
        roundRect(p, QRectF(7, 15, 18, 13), 1, kPaper, kSlateLight);
        roundRect(p, QRectF(13.5, 19, 5, 9), 0.5, kBlue);
        break;
    case PicRefresh: {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kGreen, 3.2, Qt::SolidLine, Qt::RoundCap));
        // Two 150-degree arcs, one from 30 and one from 210, leave gaps from 0 to 30 and from 180
        // to 210 degrees; the triangles drawn next are the arrow heads at those gaps.
        p.drawArc(QRectF(6, 6, 20, 20), 30 * 16, 150 * 16);
        p.drawArc(QRectF(6, 6, 20, 20), 210 * 16, 150 * 16);
        QPolygonF a1, a2;
        a1 << QPointF(25.5, 3.5) << QPointF(26.5, 12) << QPointF(18.5, 10.5);
        a2 << QPointF(6.5, 28.5) << QPointF(5.5, 20) << QPointF(13.5, 21.5);
        p.setBrush(kGreen);
        p.setPen(Qt::NoPen);
        p.drawPolygon(a1);
        p.drawPolygon(a2);
        break;
    }
    case PicExit:
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kRed, 3.4, Qt::SolidLine, Qt::RoundCap));
        // Starting at 120 and sweeping 300 degrees leaves a 60-degree gap centred on the top,
        // where the vertical stroke stands.
        p.drawArc(QRectF(5, 6, 22, 22), 120 * 16, 300 * 16);
        line(p, QPointF(16, 3.5), QPointF(16, 15), kRed, 3.4);
        break;
    case PicPeopleList: {
        roundRect(p, QRectF(4, 3, 24, 26), 2.5, kPaper, kSlateLight);
        roundRect(p, QRectF(4, 3, 24, 5), 2.5, kBlue);
        for (int i = 0; i < 3; ++i) {
            // Rows fall at y = 12, 17.8 and 23.6, each with a small head, rounded shoulders and
            // two text lines.
            const qreal y = 12 + i * 5.8;
            circle(p, QPointF(9, y), 2.0, kBlue);
            QPainterPath sh;
            sh.moveTo(5.8, y + 4.0);
            sh.cubicTo(5.8, y + 1.6, 12.2, y + 1.6, 12.2, y + 4.0);
            sh.closeSubpath();
            p.setBrush(kBlue);
            p.drawPath(sh);
            line(p, QPointF(15, y), QPointF(25, y), kSlateLight, 1.6);
            line(p, QPointF(15, y + 2.6), QPointF(21, y + 2.6), kGrey, 1.4);
        }
        break;
    }
    case PicPersonAdd:
        person(p, 14, 10, 1.3, kBlue);
        badge(p, QPointF(24, 23), 6.0, kGreen, Sign::Plus);
        break;
    case PicIdCard:
        roundRect(p, QRectF(2, 7, 28, 19), 2.5, kPaper, kBlueDark);
        roundRect(p, QRectF(2, 7, 28, 4.5), 2.5, kBlue);
        roundRect(p, QRectF(5, 14, 8, 9), 1, kBlueLight);
        person(p, 9, 16.5, 0.42, kBlue);
        line(p, QPointF(16, 15.5), QPointF(27, 15.5), kSlateLight, 1.6);
        line(p, QPointF(16, 19), QPointF(25, 19), kGrey, 1.4);
        line(p, QPointF(16, 22), QPointF(23, 22), kGrey, 1.4);
        break;
    case PicBarcode: {
        roundRect(p, QRectF(2, 6, 28, 20), 2, kPaper, kSlateLight);
        // The widths alternate bar and space: even entries are filled, odd entries only move x,
        // and every step adds another 0.8. Starting at 5 the last bar, entry 10, lands at 26.8 to
        // 27.8, inside the card's right edge at 30.
        const qreal widths[] = {1.5, 0.8, 2.2, 0.8, 1.2, 2.0, 0.8, 1.5, 0.8, 2.2, 1.0, 1.5};
        qreal x = 5;
        for (int i = 0; i < 12; ++i) {
            if (i % 2 == 0)
                p.fillRect(QRectF(x, 9, widths[i], 14), kSlate);
            x += widths[i] + 0.8;
        }
        break;
    }
    case PicQrCode: {
        roundRect(p, QRectF(3, 3, 26, 26), 2, kPaper, kSlateLight);
        // Each finder square is an 8 x 8 dark block with a light 5 x 5 inset and a dark 2 x 2
        // centre; three are placed at the top-left, top-right and bottom-left.
        auto finder = [&](qreal x, qreal y) {
            p.fillRect(QRectF(x, y, 8, 8), kSlate);
            p.fillRect(QRectF(x + 1.5, y + 1.5, 5, 5), kPaper);
            p.fillRect(QRectF(x + 3, y + 3, 2, 2), kSlate);
        };
        finder(6, 6);
        finder(18, 6);
        finder(6, 18);
        const int cells[][2] = {{18, 18}, {22, 18}, {20, 20}, {24, 22}, {18, 24}, {22, 24}, {16, 16}, {16, 10}, {12, 16}};
        for (const auto& c : cells)
            p.fillRect(QRectF(c[0], c[1], 2, 2), kSlate);
        break;
    }
    case PicCamera:
        roundRect(p, QRectF(3, 9, 26, 18), 3, kSlate);
        roundRect(p, QRectF(10, 6, 12, 5), 1.5, kSlate);
        circle(p, QPointF(16, 18), 6.5, kSlateLight, Qt::white, 1.6);
        circle(p, QPointF(16, 18), 3.5, kBlueDark);
        circle(p, QPointF(14.8, 16.8), 1.1, Qt::white);
        roundRect(p, QRectF(23, 11.5, 3.5, 2), 0.5, kOrange);
        break;
    case PicPhotoFolder:
        roundRect(p, QRectF(3, 7, 26, 20), 2, kYellowDark);
        roundRect(p, QRectF(3, 5, 10, 5), 1.5, kYellowDark);
        landscape(p, QRectF(7, 10, 18, 13), false);
        roundRect(p, QRectF(3, 17, 26, 10), 2, kYellow);
        break;
    case PicExportSheet:
        sheet(p);
        badge(p, QPointF(24, 24), 5.5, kBlue, Sign::Up);
        break;
    case PicImportSheet:
        sheet(p);
        badge(p, QPointF(24, 24), 5.5, kBlue, Sign::Down);
        break;
    case PicCardSettings:
        roundRect(p, QRectF(2, 5, 24, 17), 2.5, kPaper, kBlueDark);
        roundRect(p, QRectF(2, 5, 24, 4), 2.5, kBlue);
        roundRect(p, QRectF(5, 11, 6, 8), 1, kBlueLight);
        line(p, QPointF(13.5, 12.5), QPointF(22, 12.5), kSlateLight, 1.5);
        line(p, QPointF(13.5, 16), QPointF(19, 16), kGrey, 1.4);
        // A white disc 1 unit wider than the gear is drawn first so the gear stands apart from the
        // card it overlaps.
        circle(p, QPointF(23, 23), 8.2, Qt::white);
        gear(p, QPointF(23, 23), 7.2, kSlateLight, kSlate);
        break;
    case PicHelp:
        circle(p, QPointF(16, 16), 13, kBlue);
        text(p, QRectF(3, 3, 26, 26), QStringLiteral("?"), Qt::white, 19);
        break;
    case PicFilter:
        shape(p, {{4, 5}, {28, 5}, {19, 16}, {19, 26}, {13, 29}, {13, 16}}, kBlue,
              QPen(kBlueDark, 1.2, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
        break;
    case PicInfo:
        circle(p, QPointF(16, 16), 13, kBlue);
        circle(p, QPointF(16, 9.5), 2.2, Qt::white);
        roundRect(p, QRectF(14, 13.5, 4, 11.5), 1.2, Qt::white);
        break;
    case PicWallpaper:
        landscape(p, QRectF(2, 5, 28, 22), true);
        break;
    case PicPrinter: {
        // The paper is drawn before the printer body, which then covers its lower part; the output
        // sheet is drawn after the body so it sits in front.
        page(p, QRectF(9, 2, 14, 12));
        QLinearGradient g(0, 10, 0, 24);
        g.setColorAt(0, kSlateLight.lighter(115));
        g.setColorAt(1, kSlate);
        p.setBrush(g);
        p.setPen(QPen(kSlate.darker(120), 1.0));
        p.drawRoundedRect(QRectF(3, 10, 26, 13), 3, 3);
        circle(p, QPointF(25, 14), 1.2, kGreen);
        roundRect(p, QRectF(8, 19, 16, 10), 1, kPaper, kSlateLight, 1.0);
        line(p, QPointF(11, 23), QPointF(21, 23), kGrey, 1.3);
        line(p, QPointF(11, 26), QPointF(18, 26), kGrey, 1.3);
        break;
    }
    case PicImportPhoto:
        roundRect(p, QRectF(3, 3, 22, 25), 2, Qt::white, kSlateLight, 1.2);
        roundRect(p, QRectF(5.5, 5.5, 17, 17), 1, kBlueLight);
        p.save();
        // The clip stops the person's shoulders at the photo's edge.
        p.setClipRect(QRectF(5.5, 5.5, 17, 17));
        person(p, 14, 12, 0.95, kBlue);
        p.restore();
        badge(p, QPointF(24, 24), 6.0, kGreen, Sign::Down);
        break;
    default:
        break;
    }
}

} // namespace

QPixmap ribbonPicture(int number, int size, qreal devicePixelRatio)
{
    // Numbers outside 1 to kRibbonPictureCount and sizes of zero or less give a null pixmap.
    if (number < 1 || number > kRibbonPictureCount || size <= 0)
        return QPixmap();
    // Physical pixels are the size times the ratio, rounded and at least 1; size 32 at ratio 2
    // gives 64, and the scale below is then 64 / 32 = 2.
    const int px = qMax(1, qRound(size * devicePixelRatio));
    QPixmap pm(px, px);
    // The transparent fill leaves every spot no shape covers showing whatever lies behind the
    // button.
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(px / 32.0, px / 32.0);
        draw(p, number);
    }
    // Tagging the ratio makes the pixmap report its size in device-independent pixels, so 64
    // physical pixels at ratio 2 lay out as 32.
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}

QVector<QPixmap> ribbonPictures(int size, qreal devicePixelRatio)
{
    QVector<QPixmap> all;
    // Pictures are appended in number order, so element i - 1 is picture i; with a size of zero or
    // less every element is a null pixmap.
    all.reserve(kRibbonPictureCount);
    for (int i = 1; i <= kRibbonPictureCount; ++i)
        all.push_back(ribbonPicture(i, size, devicePixelRatio));
    return all;
}

} // namespace lumadex
