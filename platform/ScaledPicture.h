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
// whatever its own format. A picture of a format other than RGB32 and
// ARGB32_Premultiplied is first reduced, on each side larger than `size`,
// by averaging at 16 bits a colour the pixels each new pixel covers, read a
// line at a time: beside the picture and the result it takes only a piece
// of a line. A null picture or size gives a null picture; so does a lack of
// memory for the result.
QImage smoothlyScaled(const QImage& picture, QSize size, Qt::AspectRatioMode mode = Qt::IgnoreAspectRatio);

} // namespace lumadex
