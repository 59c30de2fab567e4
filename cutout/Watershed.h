// Watershed of a 16-bit gradient without watershed lines: every pixel gets the label (1..count) of
// the basin that floods it when the landscape is filled from its minima upwards.
#pragma once

#include <cstdint>

namespace cutout {

// Connectivity 8 (right, lower right, lower, lower left, left, upper left, upper, upper right, where
// lower is the next row in storage) or 4 (right, lower, left, upper). Returns a new W x H label map
// owned by the caller (delete[]); labels are numbered in the order basins are founded.
// Throws CCutoutError for another connectivity or when memory cannot be had.
std::int32_t* Watershed(const std::uint16_t* gradient, int w, int h, int connectivity, int* count);

// Copy into a (W + 2) x (H + 2) grid with a 0xFFFF ring; caller owns the result (delete[]).
std::uint16_t* MakeNewGradient(const std::uint16_t* gradient, int w, int h);

// Padded indices of the inner pixels in ascending value, equal values in raster order (counting sort).
std::int32_t* SortPixels(const std::uint16_t* padded, int w, int h);
std::int32_t* CountingSort(const std::uint16_t* padded, int w, int h);

}  // namespace cutout
