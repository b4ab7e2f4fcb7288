/*
 * Converts a card side from twips to screen pixels and keeps one process-wide size for card
 * pictures. That size starts at the default density on first read and is replaced only by a valid,
 * non-empty size.
 */
#include "layout/CardPictureSize.h"

#include "layout/CardElements.h"

#include <algorithm>
#include <cmath>

namespace lumadex {

namespace {

QSize& heldSize()
{
    static QSize size = cardSidePixels(kDefaultCardPictureDensity);
    return size;
}

int pixelsOf(int twips, double pixelsPerInch)
{
    // The small subtraction stops an exact whole pixel count from rounding up one more.
    return std::max(1, static_cast<int>(std::ceil(twips * pixelsPerInch / kTwipsPerInch - 1e-9)));
}

} // namespace

QSize cardSidePixels(double pixelsPerInch)
{
    if (!(pixelsPerInch > 0) || !std::isfinite(pixelsPerInch))
        pixelsPerInch = kDefaultCardPictureDensity;
    pixelsPerInch = std::min(pixelsPerInch, 9600.0); // far beyond any screen
    return QSize(pixelsOf(kCardSideWidth, pixelsPerInch), pixelsOf(kCardSideHeight, pixelsPerInch));
}

QSize cardPictureScreenSize()
{
    return heldSize();
}

void setCardPictureScreenSize(QSize size)
{
    if (size.isValid() && !size.isEmpty())
        heldSize() = size;
}

} // namespace lumadex
