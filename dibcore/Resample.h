// Resampling of pixel blocks, shared by pictures, the fitted loader and the benchmarks.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>

namespace dibcore_resample {

// Resamples a sw x sh block of pixels of `channels` bytes each into a window of the picture
// scaled to fullW x fullH: the window's top-left is (x0, y0) of the scaled picture and its size
// dw x dh. Rows of both blocks are addressed by their strides, in the same order. smooth: area
// average when shrinking (bilinear when enlarging); otherwise bilinear sampling.
bool Resample(const BYTE* src, int sw, int sh, std::size_t srcStride, int channels, BYTE* dst, int fullW,
              int fullH, int x0, int y0, int dw, int dh, std::size_t dstStride, bool smooth);

} // namespace dibcore_resample
