// Memory contexts with a known picture, and reading their pixels back.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gdi/Gdi.h"

namespace gditest {

// Qt's fonts need the application object.
void EnsureGuiApp();

struct Canvas {
    CBitmap bitmap;
    CDC dc;
    int width = 0, height = 0;
    Canvas(int w, int h, COLORREF fill);
    // A picture in which neighbouring pixels differ, so that no drawing mode can hide a change.
    void FillPattern();
    // Pixels top-down as 0x00RRGGBB.
    std::vector<DWORD> Pixels();
    DWORD At(int x, int y) { return Pixels()[size_t(y) * size_t(width) + size_t(x)]; }
};

// Pixels that differ between two snapshots.
int CountDiff(const std::vector<DWORD>& a, const std::vector<DWORD>& b);
// Bounding box of the pixels that differ (empty rectangle when none).
RECT DiffBox(const std::vector<DWORD>& a, const std::vector<DWORD>& b, int width);

} // namespace gditest
