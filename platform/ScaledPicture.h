#pragma once
// A picture scaled smoothly in its own colours. Qt scales a picture of one
// bit or of a colour table in that format when it shrinks it to less than
// half: the result is dithered to black and white or to the table; and it
// scales a picture of any format but RGB32 and ARGB32_Premultiplied in a
// converted copy of the whole (of a 16-bit PNG of 100 megapixels, 400 or
// 800 MB beside its own 800 MB). Every picture scaled for the screen or the
// print, or reduced after it was decoded, goes through here.

#include <QImage>
#include <QSize>

namespace lumadex {

// `picture` scaled smoothly to `size` (as QImage::scaled with `mode`), in 32
// bits a pixel (ARGB32_Premultiplied when it has transparency, else RGB32)
// whatever its own format, with its resolution and colour space. A picture
// of a format other than RGB32 and ARGB32_Premultiplied is first reduced,
// on each side larger than `size`: of a side more than twice as large only
// twice the new size of its pixels are read, each the one nearest to the
// middle of its even share (the lines passed over are never read), and the
// pixels read are averaged in integer sums, premultiplied, each new pixel
// the mean of the parts of them it covers; at 8 bits a colour (a colour
// table's colours as they are, never dithered), or at 16 of a picture of
// more. Only the pixels read of a piece of a line are ever taken into
// another format: beside the picture and the result it takes a few lines
// of sums. A null picture or size gives a null picture; so does a lack of
// memory for the result.
QImage smoothlyScaled(const QImage& picture, QSize size, Qt::AspectRatioMode mode = Qt::IgnoreAspectRatio);

} // namespace lumadex
