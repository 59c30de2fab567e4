// Grey-level morphology on the 3 x 3 square for the pre-segmentation: separable maximum and minimum
// passes, their geodesic forms, the multiscale gradient and the closing by reconstruction.
// Pictures are W x H arrays without row padding, pixel (x, y) at y * W + x.
#pragma once

#include "cutout/LargeArray.h"

#include <cstdint>

namespace cutout {

// Repeated 3 x 3 maximum (Dilate) or minimum (Erode) of an 8-bit picture, in place.
void Dilate(std::uint8_t* f, int w, int h, int times);
void Erode(std::uint8_t* f, int w, int h, int times);

// Repeated 3 x 3 maximum then f = min(f, mask) (GeodesicDilate), or minimum then f = max(f, mask).
void GeodesicDilate(std::uint16_t* f, int w, int h, const std::uint16_t* mask, int times);
void GeodesicErode(std::uint16_t* f, int w, int h, const std::uint16_t* mask, int times);

// Sum over i = 1..n of Erode^(i-1)(Dilate^i(f) - Erode^i(f)), divided by n when average is set and
// n > 1. Returns a new picture, or an empty array when n <= 0.
// Throws CCutoutError when working memory cannot be had.
LargeArray<std::uint16_t> MultiscaleGradient(const std::uint8_t* f, int w, int h, int n, bool average);

// Fills basins shallower than height that iterations 3 x 3 steps can reach; in place.
// Values must stay at or below 65535 - height.
void GenericClosingByReconstruction(std::uint16_t* f, int w, int h, int height, int iterations);

} // namespace cutout
