#pragma once
// The design pictures of the card strip, drawn by the program itself: the
// photo frame's placeholder portrait, the sample logo, and the sample
// pictures of the two barcode types.

#include <QImage>

namespace lumadex {

QImage placeholderPortrait(); // 144 x 156: a light head-and-shoulders silhouette on grey-blue
QImage sampleLogo();          // 100 x 98
QImage linearBarcodeSample(); // 159 x 36
QImage qrSymbolSample();      // 84 x 84

} // namespace lumadex
