#include "platform/report/ReportDocument.h"

#include "platform/Fonts.h"

#include <QFileInfo>
#include <QFont>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSet>

#include <cmath>

namespace lumadex::report {

QColor vbColor(quint32 value)
{
    if ((value & 0xFF000000u) == 0x80000000u) {
        // System colours of a default desktop scheme.
        switch (value & 0xFFu) {
        case 0x00: return QColor(200, 200, 200);   // scroll bar
        case 0x01: return QColor(0, 78, 152);      // desktop
        case 0x02: return QColor(153, 180, 209);   // active caption
        case 0x03: return QColor(191, 205, 219);   // inactive caption
        case 0x04: return QColor(240, 240, 240);   // menu bar
        case 0x05: return QColor(255, 255, 255);   // window background
        case 0x06: return QColor(100, 100, 100);   // window frame
        case 0x07: return QColor(0, 0, 0);         // menu text
        case 0x08: return QColor(0, 0, 0);         // window text
        case 0x09: return QColor(0, 0, 0);         // caption text
        case 0x0A: return QColor(180, 180, 180);   // active border
        case 0x0B: return QColor(244, 247, 252);   // inactive border
        case 0x0C: return QColor(171, 171, 171);   // application workspace
        case 0x0D: return QColor(0, 120, 215);     // highlight
        case 0x0E: return QColor(255, 255, 255);   // highlight text
        case 0x0F: return QColor(240, 240, 240);   // button face
        case 0x10: return QColor(160, 160, 160);   // button shadow
        case 0x11: return QColor(109, 109, 109);   // grey text
        case 0x12: return QColor(0, 0, 0);         // button text
        case 0x13: return QColor(67, 78, 84);      // inactive caption text
        case 0x14: return QColor(255, 255, 255);   // button highlight
        case 0x15: return QColor(105, 105, 105);   // 3D dark shadow
        case 0x16: return QColor(227, 227, 227);   // 3D light
        case 0x17: return QColor(0, 0, 0);         // tooltip text
        case 0x18: return QColor(255, 255, 225);   // tooltip background
        default: return QColor(0, 0, 0);
        }
    }
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

quint32 toVbColor(const QColor& c)
{
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

namespace {

int textFlags(const DrawOp& op)
{
    int flags = Qt::AlignTop;
    switch (op.alignment) {
    case AlignRight: flags |= Qt::AlignRight; break;
    case AlignCenter: flags |= Qt::AlignHCenter; break;
    default: flags |= Qt::AlignLeft; break;
    }
    if (op.wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

// Fonts are built so that one point is 20 units of the painter's twips
// coordinates, whatever the device's resolution.
class FontCache {
public:
    explicit FontCache(double deviceDpi) : dpi_(deviceDpi > 0 ? deviceDpi : 96.0) {}
    const QFont& font(const FontSpec& f)
    {
        if (has_ && f == last_)
            return lastFont_;
        QFont q = compatibleFont(f.name);
        const double size = f.size > 0 ? f.size : 1.0;
        q.setPointSizeF(size * kTwipsPerInch / dpi_);
        q.setBold(f.bold);
        q.setItalic(f.italic);
        q.setUnderline(f.underline);
        q.setHintingPreference(QFont::PreferNoHinting);
        last_ = f;
        lastFont_ = q;
        has_ = true;
        return lastFont_;
    }
private:
    double dpi_;
    bool has_ = false;
    FontSpec last_;
    QFont lastFont_;
};

QPageLayout pageLayoutFor(const Document& doc)
{
    const double w = doc.pageWidth > 0 ? doc.pageWidth : 11906;
    const double h = doc.pageHeight > 0 ? doc.pageHeight : 16838;
    const bool landscape = w > h;
    const QSizeF portrait(std::min(w, h) / kTwipsPerInch, std::max(w, h) / kTwipsPerInch);
    QPageLayout layout(QPageSize(portrait, QPageSize::Inch, QString(), QPageSize::ExactMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Point, QMarginsF(0, 0, 0, 0));
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

} // namespace

void Document::renderPage(QPainter& painter, int index, double pxPerTwip) const
{
    if (index < 0 || index >= pages.size() || pxPerTwip <= 0)
        return;
    const Page& page = pages.at(index);
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96.0;
    FontCache fonts(dpi);

    painter.save();
    painter.scale(pxPerTwip, pxPerTwip);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    QRectF currentClip;
    bool clipping = false;
    for (const DrawOp& op : page.ops) {
        if (op.clip != currentClip || clipping != !op.clip.isEmpty()) {
            if (op.clip.isEmpty()) {
                painter.setClipping(false);
                clipping = false;
            } else {
                painter.setClipRect(op.clip);
                clipping = true;
            }
            currentClip = op.clip;
        }
        switch (op.kind) {
        case DrawOp::Kind::Text: {
            if (op.text.isEmpty() || op.rect.width() <= 0 || op.rect.height() <= 0)
                break;
            painter.setFont(fonts.font(op.font));
            painter.setPen(op.color);
            painter.drawText(op.rect, textFlags(op), op.text);
            break;
        }
        case DrawOp::Kind::Image: {
            if (op.image.isNull() || op.target.width() <= 0 || op.target.height() <= 0)
                break;
            const bool bilevel = op.image.depth() == 1;
            painter.setRenderHint(QPainter::SmoothPixmapTransform, !bilevel);
            const bool needsClip = !op.rect.contains(op.target);
            if (needsClip) {
                painter.save();
                painter.setClipRect(op.rect, clipping ? Qt::IntersectClip : Qt::ReplaceClip);
            }
            painter.drawImage(op.target, op.image);
            if (needsClip)
                painter.restore();
            break;
        }
        case DrawOp::Kind::Bars: {
            if (op.bars.isEmpty())
                break;
            painter.setPen(Qt::NoPen);
            painter.setBrush(op.color);
            painter.drawRects(op.bars.constData(), int(op.bars.size()));
            painter.setBrush(Qt::NoBrush);
            break;
        }
        case DrawOp::Kind::Rect: {
            if (op.rect.width() <= 0 || op.rect.height() <= 0)
                break;
            if (op.fill.isValid())
                painter.fillRect(op.rect, op.fill);
            if (op.line.isValid() && op.lineWidth > 0) {
                const double w = std::min({op.lineWidth, op.rect.width() / 2, op.rect.height() / 2});
                QPen pen(op.line, w);
                pen.setJoinStyle(Qt::MiterJoin);
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(op.rect.adjusted(w / 2, w / 2, -w / 2, -w / 2));
            }
            break;
        }
        }
    }
    painter.restore();
}

QImage Document::pageImage(int index, double dpi) const
{
    if (index < 0 || index >= pages.size() || dpi <= 0)
        return QImage();
    const int w = std::max(1, int(std::ceil(pageWidth * dpi / kTwipsPerInch)));
    const int h = std::max(1, int(std::ceil(pageHeight * dpi / kTwipsPerInch)));
    QImage img(w, h, QImage::Format_RGB32);
    const int dpm = int(std::lround(dpi / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    QPainter p(&img);
    renderPage(p, index, dpi / kTwipsPerInch);
    p.end();
    return img;
}

bool Document::writePdf(const QString& path, QString* error) const
{
    const QFileInfo info(path);
    if (path.isEmpty() || info.isDir()) {
        if (error)
            *error = QStringLiteral("Invalid file name: %1").arg(path);
        return false;
    }
    QPdfWriter writer(path);
    const int res = 1200;
    writer.setResolution(res);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Lumadex"));
    writer.setPageLayout(pageLayoutFor(*this));
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = QStringLiteral("Cannot write %1").arg(path);
        return false;
    }
    const int count = std::max<int>(1, pages.size());
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            writer.newPage();
        renderPage(painter, i, res / kTwipsPerInch);
    }
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("Cannot write %1").arg(path);
        return false;
    }
    if (!QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("Cannot write %1").arg(path);
        return false;
    }
    return true;
}

void Document::applyPageLayout(QPrinter& printer) const
{
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutFor(*this));
}

bool Document::print(QPrinter& printer, int fromPage, int toPage) const
{
    applyPageLayout(printer);
    printer.setDocName(title);
    int first = 0;
    int last = pages.size() - 1;
    if (fromPage > 0 || toPage > 0) {
        if (fromPage > 0)
            first = fromPage - 1;
        if (toPage > 0)
            last = std::min<int>(last, toPage - 1);
    }
    if (first > last)
        return true; // no page in the range: nothing to print
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const double pxPerTwip = printer.resolution() / kTwipsPerInch;
    for (int i = first; i <= last; ++i) {
        if (i > first && !printer.newPage()) {
            painter.end();
            return false;
        }
        renderPage(painter, i, pxPerTwip);
    }
    return painter.end();
}

int Document::distinctImages() const
{
    QSet<qint64> keys;
    for (const Page& p : pages)
        for (const DrawOp& op : p.ops)
            if (op.kind == DrawOp::Kind::Image && !op.image.isNull())
                keys.insert(op.image.cacheKey());
    return keys.size();
}

} // namespace lumadex::report
