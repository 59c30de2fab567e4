// The pairs of touching regions of a label map.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace cutout {

// Scans the pixels that have a right, lower right and lower neighbour (not the last row or column),
// in raster order, comparing those three neighbours in that order; each touching pair is listed once,
// as (region, neighbour) when first found. Memory grows with the pairs, not with the regions squared.
std::vector<std::pair<int, int>> FindRegionEdges(const std::int32_t* labels, int w, int h);

} // namespace cutout
