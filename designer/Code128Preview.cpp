/*
 * Paints the encoder's modules as black columns one pixel wide on a white RGB32 image. draw()
 * swaps the result into the caller's picture only on success, so a text that cannot be encoded
 * keeps the last picture shown.
 */
#include "designer/Code128Preview.h"

#include <QPainter>

namespace lumadex {

QImage drawCode128(const QString& text, int barHeightUnit)
{
    if (barHeightUnit < 1 || barHeightUnit > 2730)
        return QImage();
    const auto symbol = encodeCode128(text);
    if (!symbol)
        return QImage();
    const int barHeight = barHeightUnit * code128::PixelsPerHeightUnit;
    QImage img(symbol->boxWidthPx(), barHeight + 8, QImage::Format_RGB32);
    // Allocating the image can fail; a null image is returned then.
    if (img.isNull())
        return QImage();
    img.fill(Qt::white);
    const QString modules = symbol->modules();
    const QRgb black = qRgb(0, 0, 0);
    for (int k = 0; k < modules.size(); ++k) {
        if (modules.at(k) != QLatin1Char('1'))
            continue;
        const int x = code128::QuietLeftPx + k;
        // Example: the modules "11010…" put bars at x = 12, 13 and 15, each from y = 4 down for
        // barHeight rows.
        for (int y = code128::BarTopPx; y < code128::BarTopPx + barHeight; ++y)
            img.setPixel(x, y, black);
    }
    return img;
}

bool Code128Preview::draw(QImage& picture, int barHeightUnit, const QString& text, bool hasCaption)
{
    Q_UNUSED(hasCaption);
    QImage drawn = drawCode128(text, barHeightUnit);
    if (drawn.isNull())
        return false;
    picture = std::move(drawn);
    return true;
}

} // namespace lumadex
