// Watershed of a 16-bit gradient without watershed lines: every pixel gets the label (1..count) of
// the basin that floods it when the landscape is filled from its minima upwards.
#pragma once

#include "cutout/LargeArray.h"

#include <cstdint>

namespace cutout {

// Connectivity 8 (right, lower right, lower, lower left, left, upper left, upper, upper right, where
// lower is the next row in storage) or 4 (right, lower, left, upper). The first W x H entries of the
// result are the labels at y * W + x, numbered in the order basins are founded.
// Throws CCutoutError for another connectivity or when memory cannot be had.
LargeArray<std::int32_t> Watershed(const std::uint16_t* gradient, int w, int h, int connectivity, int* count);

// Copy into a (W + 2) x (H + 2) grid with a 0xFFFF ring.
LargeArray<std::uint16_t> MakeNewGradient(const std::uint16_t* gradient, int w, int h);

// Padded indices of the inner pixels in ascending value, equal values in raster order (counting sort).
// maxRun, when given, receives the largest number of pixels of one value.
LargeArray<std::int32_t> SortPixels(const std::uint16_t* padded, int w, int h, size_t* maxRun = nullptr);
LargeArray<std::int32_t> CountingSort(const std::uint16_t* padded, int w, int h, size_t* maxRun = nullptr);

} // namespace cutout
