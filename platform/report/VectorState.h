#pragma once
// Some of Qt's AVX2 routines (QImage::fill among them) return with the upper
// halves of the vector registers still in use. Until something clears them,
// the SSE code that Qt uses to scale pictures and convert decoded JPEG lines
// runs several times slower on some processors. Clearing them before such
// work costs one instruction.

namespace lumadex::report {

void clearUpperVectorState();

} // namespace lumadex::report
