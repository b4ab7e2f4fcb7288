#pragma once
// A picture scaled smoothly in its own colours. Qt scales a picture of one
// bit or of a colour table in that format when it shrinks it to less than
// half: the result is dithered to black and white or to the table. Every
// picture scaled for the screen, or reduced after it was decoded, goes
// through here.

#include <QImage>
#include <QSize>

namespace lumadex {

// `picture` scaled smoothly to `size` (as QImage::scaled with `mode`), in 32
// bits a pixel (ARGB32_Premultiplied when it has transparency, else RGB32)
// whatever its own format. A null picture or size gives a null picture.
QImage smoothlyScaled(const QImage& picture, QSize size, Qt::AspectRatioMode mode = Qt::IgnoreAspectRatio);

} // namespace lumadex
