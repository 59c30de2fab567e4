// Tracing of selections: the click trace by colour tolerance and the outline cell map that turns a
// selection into closed outline polylines.
//
// The cell map has twice the picture's columns and rows (W2 = 2W, H2 = 2H), 2 bits per cell, the
// first cell of a byte in its two highest bits, rows padded to 32 bits and running bottom-up like
// the picture's storage. Cell (2i, 2k + 1) holds pixel (i, storage row k): bit 0 inside, bit 1 the
// pixel's left side already traced. A scan of the even rows that counts two empty even cells and
// then looks, at each even cell with bit 0 set (or at the last even column), at the odd cell left
// of it finds every outline exactly once: that odd cell has bit 1 clear only where a trigger
// starts. ThTraceCycle traces from such a start the leftmost untraced outline of the row; where a
// row holds more outlines than triggers fit in it, each of its triggers (odd cell bit 0 set) takes
// a chain of outlines of one kind, none inside another, joined by flat bridges along the row.
// The first odd cells of each pixel row keep the row's trace frontier. Points come out in map cells
// that halve back to pixel corners; outer outlines pass through the
// start's row to the left of the start, holes keep to odd rows.
#pragma once

#include "platform/base/WinTypes.h"

#include <vector>

// Threshold parameter of ThMakeColorMap: grey levels at or above it are inside.
constexpr int TH_MAP_THRESHOLD = 128;

// Fills a zeroed cell map for an 8, 24 or 32-bit picture. 1 on success, 0 for a bad picture.
int ThMakeColorMap(const BYTE* pBits, const BITMAPINFO* pInfo, BYTE* pMap, int nReserved, int nThreshold,
                   int nFlags);
// Traces the outline (or chain) that starts at odd cell (x, y) of an even row into points (map
// cells) and marks it traced. Returns the number of points; 0 when the cell starts no untraced
// outline.
int ThTraceCycle(int x, int y, std::vector<POINT>& points, BYTE* pMap, int nW2, int nH2, int nRowBytes);
