#pragma once
// The size the card pictures are held at once read for the screen: the
// layout's pictures (loaded with the layout, at start-up) and the pictures
// chosen in the designer. The designer shows the card strip at a fixed
// scale, and no picture element is shown larger than a card side (the size
// bars stop below it; a background covers it), so a picture needs no more
// pixels than a card side takes on the screen with the most device pixels.
// The card print reads the files in images/ itself, at its own resolution.

#include <QSize>

namespace lumadex {

// The screen density, in device pixels an inch, the card pictures are held
// for until the program tells its own: a screen of 96 dpi at a device pixel
// ratio of 2. A card side is then 674 x 418 pixels.
inline constexpr double kDefaultCardPictureDensity = 192.0;

// A card side (kCardSideWidth x kCardSideHeight twips) at `pixelsPerInch`,
// rounded up; at least 1 x 1.
QSize cardSidePixels(double pixelsPerInch);

// The most pixels a card picture is held at in each direction: set by the
// program at start-up from its screens, before the layout is first loaded;
// cardSidePixels(kDefaultCardPictureDensity) until then.
QSize cardPictureScreenSize();
void setCardPictureScreenSize(QSize size);

} // namespace lumadex
